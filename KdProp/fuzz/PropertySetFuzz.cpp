// Fuzz target of the property-set reader: the input is read as a whole set and as a bare section.
// Whatever reads must write again, and what that writes must read back and write the same bytes.
#include "kdprop/PropertySet.h"

#include "platform/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename T> void CheckRewrite(T& first, int (*read)(T&, platform::Stream&)) {
    platform::MemoryStream once;
    if (!first.WriteToStream(once))
        std::abort();
    once.Seek(0, platform::SeekOrigin::Begin, nullptr);
    T second;
    if (!read(second, once))
        std::abort();
    platform::MemoryStream twice;
    if (!second.WriteToStream(twice) || twice.Bytes() != once.Bytes())
        std::abort();
}

int ReadSet(CPropertySet& set, platform::Stream& stream) {
    return set.ReadFromStream(stream);
}

int ReadSection(CPropertySection& section, platform::Stream& stream) {
    return section.ReadFromStream(stream, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        platform::MemoryStream stream(data, size);
        CPropertySet set;
        if (set.ReadFromStream(stream))
            CheckRewrite(set, ReadSet);
    }
    {
        platform::MemoryStream stream(data, size);
        CPropertySection section;
        if (section.ReadFromStream(stream, 0))
            CheckRewrite(section, ReadSection);
    }
    return 0;
}
