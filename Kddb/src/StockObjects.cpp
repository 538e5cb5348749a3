/*
 * Answers whether a pen, brush or font is one of the shared stock objects by comparing its stock
 * id with a fixed list for its kind; a null object is never one.
 */
#include "StockObjects.h"

#include <initializer_list>

namespace kddb {
namespace {

// Null is turned away before StockId() is called, so the three tests below accept an unset pen,
// brush or font.
bool IsOneOf(const platform::GdiObject* object, std::initializer_list<platform::StockObject> ids) {
    if (!object) {
        return false;
    }
    for (platform::StockObject id : ids) {
        if (object->StockId() == static_cast<int>(id)) {
            return true;
        }
    }
    return false;
}

} // namespace

using platform::StockObject;

bool IsStockPen(const platform::Pen* pen) {
    return IsOneOf(pen, {StockObject::BlackPen, StockObject::NullPen, StockObject::WhitePen});
}

bool IsStockBrush(const platform::Brush* brush) {
    return IsOneOf(brush, {StockObject::BlackBrush, StockObject::DarkGrayBrush, StockObject::GrayBrush,
                           StockObject::NullBrush, StockObject::LightGrayBrush, StockObject::WhiteBrush});
}

bool IsStockFont(const platform::Font* font) {
    return IsOneOf(font, {StockObject::AnsiFixedFont, StockObject::AnsiVarFont, StockObject::DeviceDefaultFont,
                          StockObject::OemFixedFont, StockObject::SystemFont, StockObject::SystemFixedFont});
}

} // namespace kddb
