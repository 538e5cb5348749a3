// Shared inside the framework's sources.
#pragma once

namespace ui {

// Posts again the messages that arrived while the queue was held (in their order).
void ReleaseHeldMessages();

} // namespace ui
