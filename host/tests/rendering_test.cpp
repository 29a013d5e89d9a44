/*
 * Checks has_render_node on temporary folders filled with files named like DRM device nodes. Only
 * an entry whose name starts with renderD counts as a GPU, and a missing folder reads as no GPU
 * rather than an error.
 */
#include "shell/rendering.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace corvel::testing {
namespace {

TEST(Rendering, OnlyARenderNodeMeansAGpu) {
  struct row {
    std::vector<std::string> entries;
    bool gpu;
  };
  const std::vector<row> rows = {
      {{}, false},
      {{"card0"}, false},  // a display without rendering (simpledrm)
      {{"card0", "renderD128"}, true},
      {{"by-path", "card1", "renderD129"}, true},
  };
  for (const auto& r : rows) {
    temp_folder dri;
    // Plain files are enough because the check looks only at entry names.
    for (const auto& name : r.entries) std::ofstream(dri.path() / name).put('\n');
    std::string listed;
    for (const auto& name : r.entries) listed += name + " ";
    EXPECT_EQ(has_render_node(dri.path()), r.gpu) << listed;
  }
  temp_folder none;
  // A folder that does not exist makes the iterator fail, which has_render_node reports as false.
  EXPECT_FALSE(has_render_node(none.path() / "missing"));
}

}  // namespace
}  // namespace corvel::testing
