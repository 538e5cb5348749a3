// Little-endian stream helpers and value-type facts shared by the property-set classes.
#pragma once

#include "platform/Guid.h"
#include "platform/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kdprop {

bool ReadBytes(platform::Stream& stream, void* buffer, uint32_t count);
bool ReadU32(platform::Stream& stream, uint32_t* value);
bool ReadGuid(platform::Stream& stream, platform::Guid* guid);
bool WriteBytes(platform::Stream& stream, const void* buffer, uint32_t count);
bool WriteU16(platform::Stream& stream, uint16_t value);
bool WriteU32(platform::Stream& stream, uint32_t value);
bool WriteGuid(platform::Stream& stream, const platform::Guid& guid);
bool WriteZeros(platform::Stream& stream, uint32_t count);

// The stream's position (false when it cannot be told), and the bytes that remain behind it.
bool Tell(platform::Stream& stream, uint64_t* position);
bool SeekTo(platform::Stream& stream, uint64_t position);
uint64_t Remaining(platform::Stream& stream);

uint32_t GetU32(const uint8_t* bytes);
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value);

bool GuidBytesEqual(const platform::Guid& a, const platform::Guid& b);

// Element classes of a value type (without the vector bit). Elements of unknown kind (and the
// self-typed VT_VARIANT elements) cannot be sized: such a value is kept as the bytes it spans.
enum class ElementKind { Unknown, Fixed, Counted, Wide };
ElementKind KindOf(uint32_t elementType);
// Bytes of a fixed-size element (0 for VT_EMPTY).
uint32_t FixedSize(uint32_t elementType);
// The type without the vector bit, or Unknown for codes the format does not carry.
ElementKind KindOfType(uint32_t type, uint32_t* elementType, bool* vector);

// Lower case of Windows-1252 text.
std::string ToLower1252(const char* text);

inline uint32_t PaddingOf(uint64_t size) {
    return static_cast<uint32_t>((4 - size % 4) % 4);
}

} // namespace kdprop
