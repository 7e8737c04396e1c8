#include "TabBench.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

// nuvrela-bench-tabs [TABS [BLANK_CYCLES [PAGE_CYCLES]]]: the strip with TABS
// blank tabs (default 100), then BLANK_CYCLES blank tabs (default 500) and
// PAGE_CYCLES tabs with a loopback page (default 100) opened and closed in a
// row. Needs a display; run under Xvfb.
int main(int argc, char *argv[])
{
    QTemporaryDir root;
    nuvrela::StartupOptions options;
    options.profileDir = root.filePath(u"profile"_qs);
    nuvrela::AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int tabs = args.size() > 1 ? args.at(1).toInt() : 100;
    const int blankCycles = args.size() > 2 ? args.at(2).toInt() : 500;
    const int pageCycles = args.size() > 3 ? args.at(3).toInt() : 100;

    nuvrela::bench::TabBench bench(options);
    if (!bench.start()) {
        std::fprintf(stderr, "the browser did not start\n");
        return 1;
    }
    bench.measureManyTabs(tabs);
    bench.measureBlankOpenClose(blankCycles);
    bench.measureOpenClose(pageCycles);
    return 0;
}
