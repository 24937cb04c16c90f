// The accessibility rule every window follows, applied in one pass: a
// control without a caption of its own (text box, combo, list, lamp,
// picture button, label that shows a value) is named by its control name;
// a captioned control keeps its caption as name and gets its control name
// as description. A label that shows a value offers its text through the
// text interface and reports each change (ui::setText).
#pragma once

class QAccessibleEvent;
class QString;
class QWidget;

namespace ui {

// Marks a label as one that shows a value (labels named "lb..." are, unless
// marked as captions).
void markValue(QWidget *label);
void markCaption(QWidget *label);
bool isValueLabel(const QWidget *w);

// Names every named control under root (root included) by the rule above.
void applyAccessibility(QWidget *root);

// Reports a value label's new text to accessibility tools.
void notifyTextChanged(QWidget *label, const QString &oldText, const QString &newText);
// Also hands every such report to fn (nullptr: none); for tests, which run
// where no accessibility bus is active.
void setAccessibilityListener(void (*fn)(QAccessibleEvent *));

} // namespace ui
