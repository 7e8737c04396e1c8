#pragma once

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace nuvrela {

// Reads the screen's pixels from outside every program, as a person sees
// them: the root window, sampled on a grid of every `step`-th pixel in both
// directions. Rows are requested together, so one sample costs one round
// trip and about 1/step of the screen's bytes.
class ScreenSampler
{
public:
    explicit ScreenSampler(int step = 8);
    ~ScreenSampler();
    ScreenSampler(const ScreenSampler &) = delete;
    ScreenSampler &operator=(const ScreenSampler &) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    // The grid's colours as 0xRRGGBB, row by row; empty if the server failed.
    std::vector<uint32_t> sample();

    static int distinctColours(const std::vector<uint32_t> &grid);
    // The share (0..1) of grid points holding exactly `colour`.
    static double shareOf(const std::vector<uint32_t> &grid, uint32_t colour);

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_width = 0;
    int m_height = 0;
    int m_step = 8;
    int m_bytesPerPixel = 4;
};

} // namespace nuvrela
