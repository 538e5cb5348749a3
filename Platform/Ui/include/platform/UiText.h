// Text at the Qt boundary: the system's text is 8-bit Windows-1252, Qt's is Unicode. The window
// text of a control is what the system reads and writes as "the control's text" (an edit's content,
// a combo's edit or selected text, a button's or a static's caption, a window's title).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class QString;
class QWidget;

namespace ui {

QString ToQString(std::string_view cp1252);
// Characters outside Windows-1252 become '?'.
std::string ToCp1252(const QString& text);

std::string GetWindowText(const QWidget* widget);
void SetWindowText(QWidget* widget, const std::string& text);

// Replaces %1 to %9 by the arguments ("%%" is not special); a placeholder without an argument is
// left as it stands.
std::string FormatPlaceholders(const std::string& pattern, std::initializer_list<std::string> args);

// Case-blind comparison of Windows-1252 texts, as the list and combo searches make it.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

} // namespace ui
