#pragma once

#include "ShellFixture.h"
#include "PageServer.h"

#include <QList>
#include <QString>

namespace nuvrela::bench {

// Drives the real browser window to measure the tab strip with many tabs and
// what opening and closing tabs leaves behind.
class TabBench
{
public:
    explicit TabBench(StartupOptions options);

    bool start();
    // Opens `count` blank tabs, then switches through them and scrolls the
    // strip, printing how long each step takes until its frame is shown.
    void measureManyTabs(int count);
    // Opens and closes `count` blank tabs one after another, printing memory.
    void measureBlankOpenClose(int count);
    // Opens and closes `count` tabs one after another, each showing a page
    // from a loopback server, printing live web views and memory as it goes.
    void measureOpenClose(int count);

private:
    BrowserShellController *shell();
    // Milliseconds from `action` until the window has shown the next frame.
    double timeToFrame(const std::function<void()> &action);
    static void printSummary(const char *name, QList<double> samples);
    // Resident and proportional set size in KiB of this process and of the
    // web engine's helper processes.
    static void printMemory(const char *when);

    test::ShellFixture m_app;
    test::PageServer m_pages;
};

} // namespace nuvrela::bench
