/*
 * Holds the table of slave types and answers three questions from it: which categories exist,
 * which types a category has, and what list text a stored device type shows. Couplers are the
 * exception, as their device type is computed from their number, so they have a zero in the table
 * and are recognised by formula when a line is built.
 */
#include "module_choices.h"

namespace tools {

namespace {

const char kNone[] = "------------";

// Row order is what the user sees: categories appear in the order of their first row, and types in
// row order within their category.
const ModuleChoice kChoices[] = {
    {kNone, kNone, 0, 0, nullptr},
    {"Servo", "SVQ-T2F-Motor", 0x04020192, 0x6000, ". SVQ-T2F-Motor"},
    {"HXC or HX", "SVQ-RVK-HXC##", 0, 0x2000, ". SVQ-RVK-HXC"},
    {"HXC or HX", "SVQ-RVK-HX16R", 0x02210191, 0x2000, ". SVQ-RVK-HX16R"},
    {"HXC or HX", "SVQ-RVK-HX16S", 0x02220191, 0x2000, ". SVQ-RVK-HX16S"},
    {"HXC or HX", "SVQ-RVK-HX4AI", 0x08240191, 0x2000, ". SVQ-RVK-HX4AI"},
    {"HXC or HX", "SVQ-RVK-HX4AO", 0x08280191, 0x2000, ". SVQ-RVK-HX4AO"},
    {"HXC or HX", "SVQ-RVK-HX1PY", 0x11200191, 0x2000, ". SVQ-RVK-HX1PY"},
    {"HXC or HX", "SVQ-RVK-HX1PZ", 0x21200191, 0x2000, ". SVQ-RVK-HX1PZ"},
    {"NL", "SVQ-RVK-NL32R", 0x04110191, 0x1000, ". SVQ-RVK-NL32R"},
    {"NL", "SVQ-RVK-NL32S", 0x04120191, 0x1000, ". SVQ-RVK-NL32S"},
    {"NL", "SVQ-RVK-NL64R", 0x08110191, 0x1000, ". SVQ-RVK-NL64R"},
    {"NL", "SVQ-RVK-NL64S", 0x08120191, 0x1000, ". SVQ-RVK-NL64S"},
    {"NL", "SVQ-RVK-NL4AI", 0x08140191, 0x1000, ". SVQ-RVK-NL4AI"},
    {"NL", "SVQ-RVK-NL4AO", 0x08180191, 0x1000, ". SVQ-RVK-NL4AO"},
    {"NL", "SVQ-RVK-NL4PX-Mode2", 0x14100191, 0x1000, ". SVQ-RVK-NL4PX-Mode2"},
    {"NL", "SVQ-RVK-NL4PX-Mode1", 0x1C100191, 0x1000, ". SVQ-RVK-NL4PX-Mode1"},
};

} // namespace

QStringList moduleCategories()
{
    QStringList out;
    for (const ModuleChoice &c : kChoices)
        if (!out.contains(c.category))
            out << c.category;
    return out;
}

QList<const ModuleChoice *> moduleTypes(const QString &category)
{
    QList<const ModuleChoice *> out;
    for (const ModuleChoice &c : kChoices)
        if (category == QLatin1String(c.category))
            out << &c;
    return out;
}

uint32_t couplerDeviceType(int n)
{
    // The number goes into the top byte: n = 1 gives 0x01200191 and n = 15 gives 0x0F200191.
    return 0x00200191u + static_cast<uint32_t>(n) * 0x01000000u;
}

QString moduleLine(int position, int32_t deviceType)
{
    const QString number = QString::number(position);
    const auto dt = static_cast<uint32_t>(deviceType);
    // Stopping at 15 matters: SVQ-RVK-HX1PY has 0x11200191, which the formula would give for n =
    // 17. Device type 0x03200191 at position 4 reads "4. SVQ-RVK-HXC3".
    for (int n = 1; n <= 15; ++n)
        if (dt == couplerDeviceType(n))
            return number + ". SVQ-RVK-HXC" + QString::number(n);
    // The zero test keeps an empty position from matching the coupler's row, and the text test
    // passes over the row that has none.
    for (const ModuleChoice &c : kChoices)
        if (c.text && c.deviceType != 0 && c.deviceType == dt)
            return number + c.text;
    return number + "." + kNone;
}

} // namespace tools
