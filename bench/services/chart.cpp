// Rendering one chart of 100 points, as the program requests it, to PNG: time per picture.
//
//   bench_services_chart [ROUNDS]   (default 200)

#include "ChartPainter.h"
#include "ChartRequest.h"
#include "FormValues.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

namespace
{

// The request for a site with 100 logged days whose rank wanders between 900 and 1,100.
QString hundredPointQuery()
{
    QStringList ranks;
    for (int day = 0; day < 100; ++day)
        ranks << QString::number(1000 + (day * 37 % 200) - 100);
    return QStringLiteral("cht=lc&chtt=Site+Name&chts=000000,12&chxt=x,y&chs=500x250"
                          "&chma=40,5,10,15&chco=00FF00&chds=1099,900"
                          "&chxl=0:|2013-01-01|2013-04-10|1:|1099|1061|1023|985|947|900"
                          "&chxs=1N*sz0*,000000,11,0,lt&chd=t:") +
           ranks.join(QLatin1Char(','));
}

double msPerRound(int rounds, const std::function<void()> &work)
{
    work(); // warm up fonts and caches
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return timer.nsecsElapsed() / 1e6 / rounds;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 200;

    services::FormValues values;
    values.add(hundredPointQuery());
    QString error;
    const auto request = services::ChartRequest::parse(values, &error);
    if (!request) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qsizetype bytes = 0;
    const double parse = msPerRound(rounds, [&] {
        services::FormValues v;
        v.add(hundredPointQuery());
        QString e;
        services::ChartRequest::parse(v, &e);
    });
    const double draw = msPerRound(rounds, [&] { services::ChartPainter(*request).image(); });
    const double png =
        msPerRound(rounds, [&] { bytes = services::ChartPainter(*request).png().size(); });
    std::printf("chart of 100 points, 500x250, %d rounds\n", rounds);
    std::printf("  parse request     %8.3f ms\n", parse);
    std::printf("  draw image        %8.3f ms\n", draw);
    std::printf("  draw + PNG        %8.3f ms  (%lld bytes)\n", png, (long long)bytes);
    return 0;
}
