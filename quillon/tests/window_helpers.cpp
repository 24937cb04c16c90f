/*
 * Gives window tests a fixed bench description, a route through the tree to a card's display, and
 * call texts cut down for comparison.
 */
#include "window_helpers.h"

#include "bench_fixture.h"
#include "panels/secondcard/n750_display.h"
#include "shell/panels.h"
#include "window_fixture.h"

const std::string &twoSecondCards()
{
    static const std::string json =
        bench({}, {R"({"card_no": 0, "version": 300})", R"({"card_no": 1, "version": 300})"});
    return json;
}

panels::secondcard::N750Display *openN750Display(WindowFixture &f, int card)
{
    f.click("N750 CardID " + QString::number(card));
    return dynamic_cast<panels::secondcard::N750Display *>(shell::panels().form("frm_N750_Maindisplay", card));
}

QStringList withoutStatus(const QStringList &calls)
{
    QStringList out;
    // With no " = " in the text the index is -1, and left() then keeps the whole string.
    for (const QString &c : calls)
        out << c.left(c.lastIndexOf(" = "));
    return out;
}
