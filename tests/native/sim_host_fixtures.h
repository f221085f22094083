// A host holding a drawing file's text, as the harness leaves it after loading the file.
#pragma once

#include "sim/drawing/drawing.h"
#include "sim/host/host.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sim_host_fixtures {

// ASSERT_TRUE(LoadDrawing(host, json)): a drawing that does not parse names its fault.
inline ::testing::AssertionResult LoadDrawing(sim::Host& host, std::string_view json) {
    std::string error;
    auto drawing = sim::ParseDrawing(std::string(json), error);
    if (!drawing) {
        return ::testing::AssertionFailure() << error;
    }
    host.drawing = *drawing;
    host.loaded = *drawing;
    return ::testing::AssertionSuccess();
}

} // namespace sim_host_fixtures
