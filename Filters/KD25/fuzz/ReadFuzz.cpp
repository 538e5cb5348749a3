// Feeds arbitrary bytes to the native stream's check and load, then saves what was loaded: every
// reader must end with a result code, keep the drawing sound and leak nothing.
#include "NativeLoad.h"

#include "kddb/Drawing.h"
#include "kddb/Graphic.h"

#include "platform/Archive.h"
#include "platform/HostServices.h"
#include "platform/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Checking gets no graphic, drawing or app, so CheckStream has to decide from the bytes alone.
int32_t Check(const std::vector<uint8_t>& bytes) {
    platform::MemoryStream stream(bytes);
    platform::Archive archive(stream, platform::Archive::Mode::Load);
    kd25::StreamContext context(&archive, nullptr, nullptr, nullptr, 0, 0);
    return kd25::CheckStream(context);
}

int32_t Load(const std::vector<uint8_t>& bytes, Drawing* drawing) {
    platform::MemoryStream stream(bytes);
    platform::Archive archive(stream, platform::Archive::Mode::Load);
    kd25::StreamContext context(&archive, DrawingGetGraphic(drawing), drawing, nullptr, 0, 0);
    context.options = 0;
    return kd25::LoadStream(context);
}

void Save(Drawing* drawing, uint32_t options) {
    platform::MemoryStream stream;
    platform::Archive archive(stream, platform::Archive::Mode::Store);
    kd25::StreamContext context(&archive, DrawingGetGraphic(drawing), drawing, nullptr, 0, 0);
    context.options = options;
    kd25::SaveStream(context, GF_NORMAL);
}

} // namespace

// Check and Load each wrap the bytes in a stream of their own, so loading starts at the first byte
// wherever the check stopped. Load's result is dropped on purpose of the flow: saving also runs on
// whatever a failed load left in the drawing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Check(bytes);
    Drawing* drawing = DrawingNew();
    if (!drawing) {
        return 0;
    }
    // The root group must be in place first, since Load and Save both fetch it with
    // DrawingGetGraphic.
    DrawingSetGraphic(drawing, GraphicNewEx(GK_GROUP, nullptr, 0));
    Load(bytes, drawing);
    Save(drawing, 7);
    Save(drawing, 0x10);
    DrawingDispose(&drawing);
    // Inputs run one after another in the same process, so the shared host is reset before the
    // next one.
    platform::DefaultHeadlessHost().Reset();
    return 0;
}
