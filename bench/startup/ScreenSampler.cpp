/*
 * Samples the X root window into a flat grid of colours and computes simple figures from such a
 * grid. The constructor keeps its connection only if the screen's pixel layout is one that
 * sample() can decode; otherwise m_connection stays null and sample() returns an empty grid. The
 * static helpers need no connection and accept an empty grid.
 */
#include "ScreenSampler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace nuvrela {

ScreenSampler::ScreenSampler(int step)
    : m_step(std::max(1, step))
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for and the
    // object still released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_screen_t *screen = screens.data;
    // Only true-colour depths of 24 or 32 bits are read (what Xvfb and every
    // desktop use today).
    int bitsPerPixel = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth)
            bitsPerPixel = formats.data->bits_per_pixel;
    }
    // sample() copies four bytes per pixel, so any other pixel size would be misread.
    if (bitsPerPixel != 32 || screen->root_depth < 24) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screen->root;
    m_width = screen->width_in_pixels;
    m_height = screen->height_in_pixels;
    m_bytesPerPixel = bitsPerPixel / 8;
}

ScreenSampler::~ScreenSampler()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::vector<uint32_t> ScreenSampler::sample()
{
    std::vector<uint32_t> grid;
    if (!m_connection)
        return grid;
    // All requests go out before the first reply is awaited; waiting row by row would cost a round
    // trip each.
    std::vector<xcb_get_image_cookie_t> rows;
    for (int y = 0; y < m_height; y += m_step) {
        rows.push_back(
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, int16_t(y), uint16_t(m_width), 1, ~0u));
    }
    grid.reserve(rows.size() * size_t(m_width / m_step + 1));
    bool failed = false;
    for (const xcb_get_image_cookie_t cookie : rows) {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply) {
            failed = true;
            // Carries on so that the remaining replies are still collected and freed.
            continue;
        }
        const uint8_t *data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        // The length test keeps the four-byte copy inside the reply. At width 1920 and step 8, x
        // runs from 0 to 1912, giving 240 points.
        for (int x = 0; x < m_width && (x + 1) * m_bytesPerPixel <= length; x += m_step) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, data + size_t(x) * size_t(m_bytesPerPixel), sizeof(pixel));
            // Drops the byte above the 24 colour bits, so equal colours compare equal.
            grid.push_back(pixel & 0xFFFFFFu);
        }
        std::free(reply);
    }
    // A missing row would skew the shares, so a partial grid is discarded.
    if (failed)
        grid.clear();
    return grid;
}

int ScreenSampler::distinctColours(const std::vector<uint32_t> &grid)
{
    return int(std::unordered_set<uint32_t>(grid.begin(), grid.end()).size());
}

double ScreenSampler::shareOf(const std::vector<uint32_t> &grid, uint32_t colour)
{
    if (grid.empty())
        return 0;
    return double(std::count(grid.begin(), grid.end(), colour)) / double(grid.size());
}

} // namespace nuvrela
