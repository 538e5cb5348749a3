// Library load, the process-wide state and the last-result code.
#include "Frame.h"

#include "kddb/Kddb.h"

#include "platform/Resources.h"
#include "platform/WinIni.h"

#include <clocale>
#include <cstring>

namespace kddb {
namespace {

// Holds the engine's process-wide settings in one function-local static record, which the
// accessors and the exported calls read and write. The record is built on first use, so the attach
// object can reach it during static initialisation and then load the decimal separator from
// WIN.INI. The result code stays until another call overwrites it or a caller asks KDDBResult to
// clear it. The remaining helpers make names, copy text and release host objects.
struct EngineState {
    bool globalNotify = true;
    uint16_t propertyIdCounter = 100;
    char decimalSeparator[4] = ".";
    uint16_t lastResult = RESULT_OK;
    uint32_t uniqueNameCounter = 0;
};

EngineState& State() {
    static EngineState state;
    return state;
}

// Runs once when the library is loaded into the process.
struct EngineAttach {
    EngineAttach() {
        EngineState& state = State();
        state.globalNotify = true;
        state.propertyIdCounter = 100;
        KDDBWinIniChanged();
    }
};
EngineAttach g_engineAttach;

} // namespace

const char kEmptyText[] = "";

bool GlobalNotifyOn() {
    return State().globalNotify;
}

const char* DecimalSeparator() {
    return State().decimalSeparator;
}

uint16_t PropertyIdCounter() {
    return State().propertyIdCounter;
}

void SetPropertyIdCounter(uint16_t value) {
    State().propertyIdCounter = value;
}

char* UniqueNameNew() {
    char* name = static_cast<char*>(KDDBNew(9));
    if (name) {
        // The counter rises before use, so the first name is made from 1; a failed allocation uses
        // up no number.
        DwordToHex(++State().uniqueNameCounter, name);
    }
    return name;
}

void ReleaseAttachedObject(KddbAttachedObject* object) {
    if (object) {
        object->ReleaseNotice();
        object->DestroyAndDelete(1);
    }
}

} // namespace kddb

using namespace kddb;

KDDB_API int32_t KDDBWinIniChanged(void) {
    std::string separator = platform::WinIniGetString("intl", "sDecimal", ".");
    char* target = State().decimalSeparator;
    // strncpy writes no terminator when the separator has three or more characters, hence the
    // explicit one in the fourth byte.
    std::strncpy(target, separator.c_str(), 3);
    target[3] = '\0';
    // The run time's own number conversions always use ".", whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    return 1;
}

KDDB_API int32_t KDDBSetGlobalNotify(int32_t on) {
    State().globalNotify = on != 0;
    return on;
}

KDDB_API int32_t KDDBLoadString(uint32_t id, char* buffer, int32_t size) {
    return platform::LoadStringResource(kEngineModule, id, buffer, size);
}

KDDB_API uint16_t KDDBResult(int32_t clear) {
    uint16_t code = State().lastResult;
    if (clear) {
        State().lastResult = RESULT_OK;
    }
    return code;
}

KDDB_API uint16_t KDDBSetResult(uint16_t code) {
    State().lastResult = code;
    return code;
}

namespace kddb {

int32_t CopyCut(const char* text, char* buffer, int32_t length) {
    if (!buffer || length < 1) {
        return 0;
    }
    std::size_t copied = std::strlen(text);
    // With length 4, "ABCDEF" is cut to "ABC" and 3 is returned; with length 1 just the terminator
    // is written.
    if (copied > static_cast<std::size_t>(length - 1)) {
        copied = static_cast<std::size_t>(length - 1);
    }
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return static_cast<int32_t>(copied);
}

} // namespace kddb
