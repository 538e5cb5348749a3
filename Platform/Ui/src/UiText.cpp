/*
 * Converts between the cp1252 strings of the callers and Qt's QString, and reads and writes a
 * widget's text according to its kind. GetWindowText and SetWindowText try the known widget
 * classes in turn and fall back to the window title. Labels go through SetLabelText, which may
 * show something other than the text it was given and then keeps the original bytes in a property
 * for reading back. The helpers at the end fill numbered placeholders and compare text without
 * regard to case.
 */
#include "platform/UiText.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QVariant>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <array>

#include "platform/Font.h"

namespace ui {

namespace {

// Holds a label's text as it was set, in cp1252 bytes; GetWindowText prefers it to what the label
// shows.
constexpr const char kLabelTextProperty[] = "kdw.text";

// "&Name" without its mnemonic marks ("&&" stands for "&").
QString WithoutMnemonics(const QString& text) {
    QString result;
    // At a mark the index steps to the next character, which is then copied whatever it is:
    // "Sa&ve" gives "Save" and "A&&B" gives "A&B". A lone mark at the end is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        result.append(text[i]);
    }
    return result;
}

// A static control's text: with the prefix style an "&" marks the mnemonic, which moves the focus
// to the label's buddy; without a buddy the mark is only not shown. The text the system wrote is kept.
void SetLabelText(QLabel* label, const std::string& text) {
    const QString value = ToQString(text);
    // A static breaks its lines at blanks only: a single word wider than the static is cut.
    if (label->property("kdw.wraps").toBool())
        label->setWordWrap(value.contains(QLatin1Char(' ')));
    // A label without this property takes the text as it is, and nothing is stored for reading
    // back.
    const QVariant prefix = label->property("kdw.prefix");
    if (!prefix.isValid()) {
        label->setText(value);
        return;
    }
    label->setProperty(kLabelTextProperty, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // QLabel treats "&" as a mnemonic mark only when it has a buddy. So with the prefix style off,
    // a label with a buddy needs "A & B" doubled to "A && B" to show it literally, while one
    // without a buddy needs no change.
    if (prefix.toBool())
        label->setText(label->buddy() != nullptr ? value : WithoutMnemonics(value));
    else
        label->setText(label->buddy() != nullptr ? QString(value).replace(QLatin1Char('&'), QStringLiteral("&&"))
                                                 : value);
}

} // namespace

// Each byte becomes exactly one QChar, so lengths agree on both sides; EqualsNoCase relies on
// that. The cast to uint8_t matters where char is signed, as bytes from 0x80 up would turn
// negative.
QString ToQString(std::string_view cp1252) {
    QString text;
    text.reserve(static_cast<qsizetype>(cp1252.size()));
    for (const char c : cp1252) {
        const char32_t code = platform::Cp1252ToUnicode(static_cast<uint8_t>(c));
        text.append(QChar(static_cast<char16_t>(code)));
    }
    return text;
}

std::string ToCp1252(const QString& text) {
    // The bytes 0x80-0x9F are the only ones that do not map to the same code point.
    static const std::array<char16_t, 32> kHigh = [] {
        // Built from the forward mapping, so that both directions agree. The euro sign U+20AC sits
        // at index 0 and is written as 0x80.
        std::array<char16_t, 32> table{};
        for (unsigned i = 0; i < 32; ++i)
            table[i] = static_cast<char16_t>(platform::Cp1252ToUnicode(static_cast<uint8_t>(0x80 + i)));
        return table;
    }();
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            result.push_back(static_cast<char>(code));
            continue;
        }
        char mapped = '?';
        for (unsigned i = 0; i < kHigh.size(); ++i) {
            if (kHigh[i] == code) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        result.push_back(mapped);
    }
    return result;
}

std::string GetWindowText(const QWidget* widget) {
    if (widget == nullptr)
        return {};
    if (const auto* edit = dynamic_cast<const QLineEdit*>(widget))
        return ToCp1252(edit->text());
    // The edit separates lines with "\n" but callers get "\r\n", so the result can be longer than
    // the text in the widget. SetWindowText does the reverse.
    if (const auto* edit = dynamic_cast<const QPlainTextEdit*>(widget))
        return ToCp1252(edit->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
    if (const auto* combo = dynamic_cast<const QComboBox*>(widget))
        return ToCp1252(combo->isEditable() ? combo->currentText()
                                            : (combo->currentIndex() >= 0 ? combo->currentText() : QString()));
    if (const auto* label = dynamic_cast<const QLabel*>(widget)) {
        const QVariant raw = label->property(kLabelTextProperty);
        return raw.isValid() ? raw.toByteArray().toStdString() : ToCp1252(label->text());
    }
    if (const auto* button = dynamic_cast<const QAbstractButton*>(widget))
        return ToCp1252(button->text());
    if (const auto* group = dynamic_cast<const QGroupBox*>(widget))
        return ToCp1252(group->title());
    return ToCp1252(widget->windowTitle());
}

void SetWindowText(QWidget* widget, const std::string& text) {
    if (widget == nullptr)
        return;
    const QString value = ToQString(text);
    if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
        edit->setText(value);
        return;
    }
    if (auto* edit = dynamic_cast<QPlainTextEdit*>(widget)) {
        QString plain = value;
        edit->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }
    // MatchFixedString compares without regard to case. When no item matches, findText gives -1,
    // which clears the selection.
    if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
        // A drop-down list shows only its items: its text cannot be set to anything else.
        if (combo->isEditable())
            combo->setEditText(value);
        else
            combo->setCurrentIndex(combo->findText(value, Qt::MatchFixedString));
        return;
    }
    if (auto* label = dynamic_cast<QLabel*>(widget)) {
        SetLabelText(label, text);
        return;
    }
    if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
        button->setText(value);
        return;
    }
    if (auto* group = dynamic_cast<QGroupBox*>(widget)) {
        group->setTitle(value);
        return;
    }
    widget->setWindowTitle(value);
}

// Replaces %1 to %9 by the arguments in order. A placeholder without an argument stays as written:
// "%1 of %3" with "2" and "5" gives "2 of %3". Only one digit is read, so "%12" is the first
// argument followed by "2".
std::string FormatPlaceholders(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string result;
    result.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                // Inserted text is not scanned again, so a "%1" inside an argument stays as it is.
                result += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        result.push_back(c);
    }
    return result;
}

// The comparison is made in Unicode, so accented letters match too: the bytes 0xC9 and 0xE9, É and
// é, are equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) == 0;
}

// The size check comes first so that the cut piece has the prefix's full length. An empty prefix
// matches any text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace ui
