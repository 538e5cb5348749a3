// The reader object, its tokenizer and the section dispatch.
#include "DxfReader.h"

#include "TextRules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace dxf {

namespace {

// Turns a code line into a number. The quick path takes only leading blanks and one to four
// digits; a sign, a trailing blank or a longer text goes on to DecimalOf.
int CodeOf(std::string_view line) {
    // The usual form: blanks, then up to four digits.
    std::size_t at = 0;
    while (at < line.size() && line[at] == ' ') {
        ++at;
    }
    if (at < line.size() && line.size() - at <= 4) {
        int value = 0;
        std::size_t i = at;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
            value = value * 10 + (line[i] - '0');
        }
        if (i == line.size()) {
            return value;
        }
    }
    int64_t code = DecimalOf(line);
    // A code no group can have stays out of every range the readers test.
    return code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max() ? -1
                                                                                            : static_cast<int>(code);
}

// Progress calls take 32 bits while file sizes are kept in 64, so a file past 2 GB reports the
// 32-bit maximum instead of a wrapped negative. Only the upper end is limited.
constexpr int32_t Clamp32(int64_t value) {
    return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(value);
}

} // namespace

DxfReader::DxfReader(const char* path, const char* progressText)
    : stream_(FilterStream::Open(path, "rt")), progressText_(progressText ? progressText : "") {
    if (!stream_) {
        state_ |= kStateCannotOpen;
        return;
    }
    fileLength_ = stream_->Length();
}

// The sink is destroyed here, in the body, while the header, tables and entity store still exist,
// because its destruction places what was read. Keep sink_ declared last for the same reason.
DxfReader::~DxfReader() {
    if (stream_) {
        StreamClose(stream_);
    }
    sink_.reset();
}

void DxfReader::Attach(std::unique_ptr<ImportSink> sink) {
    if (!stream_) {
        return;
    }
    sink_ = std::move(sink);
    if (!sink_) {
        state_ |= kStateMemory;
        return;
    }
    options_ = sink_->Options();
    sink_->ProgressBegin(Clamp32(fileLength_), "Beginning");
    sink_->ProgressBegin(Clamp32(fileLength_), progressText_.c_str());
}

// The tokenizer.

bool DxfReader::ReadLine(std::string_view* line) {
    // The end is told by zero bytes consumed, not by an empty text, so an empty value line still
    // counts as a line.
    std::size_t consumed = stream_->ReadLine(line);
    if (consumed == 0) {
        state_ |= kStateTruncated;
        return false;
    }
    bytesRead_ += static_cast<int64_t>(consumed);
    ++linesRead_;
    return true;
}

// Delivers the next group into code_ and value_, or returns false once any state bit is set. A
// pending redelivery hands out the same pair again without reading, which lets one reader stop at
// a group that belongs to the next.
bool DxfReader::ReadGroup() {
    if (state_ != 0) {
        return false;
    }
    if (redeliver_) {
        redeliver_ = false;
    } else {
        do {
            std::string_view codeLine;
            if (!ReadLine(&codeLine)) {
                return false;
            }
            // The code must be converted before the value is read, since codeLine points into the
            // stream's buffer and lasts only until the next line.
            code_ = CodeOf(codeLine);
            if (!ReadLine(&value_)) {
                return false;
            }
        } while (code_ == 999);
    }
    // Progress moves only on code 0 groups, which keeps the cost off the other groups. A step that
    // returns 0 means the user cancelled.
    if (code_ == 0 && sink_ && sink_->ProgressStep(Clamp32(bytesRead_), progressText_.c_str()) == 0) {
        state_ |= kStateCancelled;
        return false;
    }
    return state_ == 0;
}

// Stops at the first group with this code and, when name is given, this value in any case. With
// redeliver set, the found group comes out of the next ReadGroup too; after a failed read the flag
// has no effect, as the state word blocks reading.
void DxfReader::SkipTo(int code, const char* name, bool redeliver) {
    while (ReadGroup()) {
        if (code_ == code && (!name || ValueIsNoCase(name))) {
            break;
        }
    }
    redeliver_ = redeliver;
}

bool DxfReader::ValueIsNoCase(const char* name) const {
    return EqualNoCase(Value(), name);
}

double DxfReader::Real() {
    const char* begin = value_.data();
    const char* end = begin + value_.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are passed over
    // first.
    while (begin != end && IsBlank(*begin)) {
        ++begin;
    }
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double value = 0.0;
    auto [at, error] = std::from_chars(begin, end, value);
    (void)at;
    // Here from_chars leaves value untouched and does not say which end was passed, so strtod
    // decides on a terminated copy: 1e400 becomes infinity and is refused below, while 1e-400
    // comes back as zero or nearly so and is kept.
    if (error == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow a tiny number.
        char text[kLineMax + 1];
        std::size_t length = static_cast<std::size_t>(end - begin);
        std::memcpy(text, begin, length);
        text[length] = '\0';
        value = std::strtod(text, nullptr);
    } else if (error != std::errc()) {
        return 0.0; // no number: 0, as atof reads it
    }
    // Also catches the words inf and nan, which from_chars parses without error. The flag stays
    // set after this call, so a later good number does not hide the bad one.
    if (!std::isfinite(value)) {
        invalidValue_ = true;
        return 0.0;
    }
    return value;
}

int64_t DxfReader::Integer() const {
    return DecimalOf(Value());
}

// Keeps the low 16 bits rather than limiting the value: 65535 gives -1 and 70000 gives 4464.
int16_t DxfReader::Int16() const {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(Integer())));
}

// Dividing the bytes left avoids the overflow that count * itemBytes could have. With 1000 bytes
// left and items of 4 bytes, 250 passes and 251 does not. itemBytes must not be zero.
bool DxfReader::CountFits(int64_t count, int64_t itemBytes) const {
    int64_t left = fileLength_ - bytesRead_;
    return count >= 0 && left >= 0 && count <= left / itemBytes;
}

// The run and the section dispatch.

int32_t DxfReader::Run() {
    if (state_ == 0 && sink_ && sink_->Status() == 0) {
        while (state_ == 0) {
            if (sink_->Status() != 0 || !ReadGroup()) {
                break;
            }
            // Between sections only SECTION or EOF may stand, matched in exact case; any other
            // group stops the run.
            if (sectionState_ == kBetweenSections) {
                if (code_ == 0 && ValueIs("SECTION")) {
                    sectionState_ = kSectionName;
                } else if (code_ == 0 && ValueIs("EOF")) {
                    state_ = static_cast<uint16_t>(sink_->Status() | kStateEndOfFile);
                } else {
                    StructureError();
                }
                continue;
            }
            // After SECTION: the section's name.
            if (code_ != 2) {
                StructureError();
            } else if (ValueIs("HEADER")) {
                sectionState_ = kInHeader;
                ReadHeader();
            } else if (ValueIs("TABLES")) {
                sectionState_ = kInTables;
                ReadTables();
            } else if (ValueIs("BLOCKS")) {
                sectionState_ = kInBlocks;
                ReadBlocks();
            } else if (ValueIs("ENTITIES")) {
                sectionState_ = kInEntities;
                ReadEntities();
            } else if (ValueIs("OBJECTS")) {
                sectionState_ = kInObjects;
                ReadObjects();
            } else if (ValueIs("CLASSES") || Ignoring()) {
                // The first call consumes ENDSEC; the second moves to the next code 0 group and
                // redelivers it, so the loop above still sees the SECTION or EOF that follows.
                SkipTo(0, "ENDSEC", false);
                SkipTo(0, nullptr, true);
                sectionState_ = kBetweenSections;
            } else {
                StructureError();
            }
        }
    }
    uint16_t status = sink_ ? sink_->Status() : 0;
    int32_t result = 0;
    // The order ranks the causes: a cancel wins over all others, and the sink's missing drawing or
    // root is reported before a truncated file. The end-of-file bit is not tested, so a normal end
    // falls through to the count.
    if (state_ & kStateCancelled) {
        result = kResultCancelled;
    } else if (state_ & kStateCannotOpen) {
        result = kResultCannotOpen;
    } else if (state_ & kStateMemory) {
        result = kResultMemory;
    } else if (status & kStatusMemory) {
        result = kResultMemory;
    } else if (status & kStatusNoDrawing) {
        result = kResultNoDrawing;
    } else if (status & kStatusNoRoot) {
        result = kResultNoRoot;
    } else if (state_ & kStateTruncated) {
        result = kResultTruncated;
    } else if (state_ & (kStateStructure | kStateRefused)) {
        result = kResultStructure;
    } else {
        // Negative results are errors, so the unsigned count is held at INT32_MAX to keep it from
        // turning into one.
        result = static_cast<int32_t>(entityCount_ > INT32_MAX ? INT32_MAX : entityCount_);
    }
    if (sink_) {
        sink_->ProgressEnd();
    }
    return result;
}

} // namespace dxf
