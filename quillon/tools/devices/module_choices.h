// The slave types the expected-slave list offers, by category, and the list
// text a stored device type shows.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace tools {

struct ModuleChoice {
    const char *category;
    const char *type;
    uint32_t deviceType; // 0: the coupler, numbered by its "HXC No."
    int32_t identity;
    const char *text; // the list text after the position number
};

// Categories in order; the first ("------------") offers only itself.
QStringList moduleCategories();
// The types of a category, in order.
QList<const ModuleChoice *> moduleTypes(const QString &category);

// The coupler's device type for "HXC No." n (1..15).
uint32_t couplerDeviceType(int n);
// A list line: the position's number (1..12) followed by the text of its
// device type, or ".------------" for an empty or unknown one.
QString moduleLine(int position, int32_t deviceType);

} // namespace tools
