// Whether the web view should draw on the GPU.
#pragma once

#include <filesystem>

namespace corvel {

/// True when the machine has a GPU that can render: a DRM render node (`renderD*`) in `dri`.
/// Without one, OpenGL falls back to a software rasteriser, and the web view is faster
/// painting in software directly than compositing its layers through it: measured under
/// Xvfb, a key in the command palette answered in about a third of the time, and a long
/// thread scrolled with a fraction of the long frames.
[[nodiscard]] bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

}  // namespace corvel
