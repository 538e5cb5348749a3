// File filters for the host's tests, one library serving several format keys:
// ACPT takes every file, RJCT none, CERR refuses with an explained error, RFAIL accepts and fails
// to read with an explanation, NOEX fails without EXPLAIN, EMPTY explains with an empty text,
// NORD accepts but cannot read, GARB answers garbage. Every call is written to a log the tests
// read through FakeFilterLog.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// C linkage keeps the names unmangled, so an entry point can be looked up by a plain name such as
// ACPTREAD.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

struct App;
struct Drawing;
struct Graphic;

namespace {

std::string& Log() {
    static std::string log;
    return log;
}

void Note(const std::string& call) {
    Log() += call + ";";
}

// Cuts the text to fit and answers the length actually stored: "Bad header" with a size of 4
// leaves "Bad" and answers 3. The size must be at least 1, or no terminator is written for strlen
// to find.
int32_t Text(const char* text, char* message, int32_t size) {
    std::snprintf(message, static_cast<std::size_t>(size), "%s", text);
    return static_cast<int32_t>(std::strlen(message));
}

} // namespace

// The pointer leads into the log string itself, so a caller has to copy the text before the next
// logged call or a clear.
FAKE_EXPORT const char* FakeFilterLog() {
    return Log().c_str();
}
FAKE_EXPORT void FakeFilterClearLog() {
    Log().clear();
}

// Pastes the key into the function name and the log entry: RFAIL defines RFAILREAD, which logs
// "RFAIL.READ". The suffixes record whether an archive was passed and whether either of the last
// two arguments was nonzero.
#define FAKE_READ(KEY, RESULT)                                                                               \
    FAKE_EXPORT int32_t KEY##READ(char*, void* archive, Graphic*, Drawing*, App*, int32_t a, int32_t b) {    \
        Note(std::string(#KEY ".READ") + (archive ? " archive" : "") + (a || b ? " extra" : ""));            \
        return RESULT;                                                                                       \
    }
#define FAKE_CHECK(KEY, RESULT)                                                                              \
    FAKE_EXPORT int32_t KEY##CHECK(char*, void*) {                                                           \
        Note(#KEY ".CHECK");                                                                                 \
        return RESULT;                                                                                       \
    }
#define FAKE_WRITE(KEY, RESULT)                                                                              \
    FAKE_EXPORT int32_t KEY##WRITE(char*, void*, Graphic*, Drawing*, App*, uint32_t mode) {                  \
        Note(#KEY ".WRITE " + std::to_string(mode));                                                         \
        return RESULT;                                                                                       \
    }
#define FAKE_EXPLAIN(KEY, TEXT)                                                                              \
    FAKE_EXPORT int32_t KEY##EXPLAIN(int32_t code, char* message, int32_t size) {                            \
        Note(#KEY ".EXPLAIN " + std::to_string(code));                                                       \
        return Text(TEXT, message, size);                                                                    \
    }

// A check answers 0 to accept, 1 to decline as RJCT does, and a negative code for an error as CERR
// does.
FAKE_CHECK(ACPT, 0)
FAKE_READ(ACPT, 0)
FAKE_WRITE(ACPT, 0)
FAKE_EXPLAIN(ACPT, "Accepting filter")
FAKE_EXPORT int32_t ACPTSETUP(App*, int32_t readFlag) {
    Note("ACPT.SETUP " + std::to_string(readFlag));
    // The result differs with the flag, 40 or 41, so a test can see both that the flag arrived and
    // that the answer was passed back.
    return 40 + readFlag;
}
FAKE_EXPORT int32_t ACPTISSTORAGEFILE(char* path) {
    Note(std::string("ACPT.ISSTORAGEFILE ") + path);
    return 1;
}

FAKE_CHECK(RJCT, 1)
FAKE_READ(RJCT, 0)
FAKE_WRITE(RJCT, 0)

FAKE_CHECK(CERR, -5)
FAKE_READ(CERR, 0)
FAKE_EXPLAIN(CERR, "Bad header")

FAKE_CHECK(RFAIL, 0)
FAKE_READ(RFAIL, -3)
FAKE_EXPLAIN(RFAIL, "Broken drawing")

FAKE_CHECK(NOEX, 0)
FAKE_READ(NOEX, -3)
FAKE_WRITE(NOEX, -4)

FAKE_CHECK(EMPTY, 0)
FAKE_READ(EMPTY, -2)
FAKE_EXPLAIN(EMPTY, "")

FAKE_CHECK(NORD, 0)
FAKE_EXPORT int32_t NORDSETUP(App*, int32_t) {
    Note("NORD.SETUP");
    return 7;
}

// Fills every buffer it is given to the last byte and answers nonsense.
FAKE_EXPORT int32_t GARBCHECK(char*, void*) {
    Note("GARB.CHECK");
    return 0;
}
FAKE_EXPORT int32_t GARBREAD(char* path, void*, Graphic*, Drawing*, App*, int32_t, int32_t) {
    Note("GARB.READ");
    // Writes 260 bytes with the terminator, so the caller's path buffer must be at least that
    // large, however short the path in it.
    std::memset(path, 'y', 259);
    path[259] = '\0';
    return -1;
}
FAKE_EXPORT int32_t GARBWRITE(char*, void*, Graphic*, Drawing*, App*, uint32_t) {
    Note("GARB.WRITE");
    // The smallest int32_t has no positive counterpart, so a host cannot simply negate this code.
    return INT32_MIN;
}
FAKE_EXPORT int32_t GARBEXPLAIN(int32_t, char* message, int32_t size) {
    Note("GARB.EXPLAIN");
    // Leaves no terminator in the buffer, and the length answered has nothing to do with size. A
    // host must limit the text by its own buffer size.
    std::memset(message, 'x', static_cast<std::size_t>(size));
    return 99999;
}
FAKE_EXPORT int32_t GARBISSTORAGEFILE(char*) {
    Note("GARB.ISSTORAGEFILE");
    // Neither 0 nor 1, and too large for 16 bits, so it shows how the host treats an answer that
    // is not a plain yes or no.
    return 0x12345;
}
