// Charts: the time to parse, draw and encode the program's chart; the drawing time of the
// worst charts the limits allow, beside the 50 ms every accepted chart must keep to; and charts
// per second drawn in this process on one thread and on all cores, the floor for the rate over
// HTTP (charts.sh).
//
//   bench_services_chart [ROUNDS [QUERY]]   (default 200 rounds of the program's request)

#include "ChartPainter.h"
#include "ChartRequest.h"
#include "FormValues.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QtConcurrent>

#include <cstdio>
#include <functional>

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

// Labels of the given length for axis 0, as many as fit the text weight at size pixels.
QString labelsFilling(int size, int length, qsizetype maxCount)
{
    const qint64 each = services::ChartRequest::textWeight(QString(length, QLatin1Char('8')), size);
    const qsizetype count = qMin(maxCount, services::ChartRequest::kMaxTextWeight / each);
    QStringList labels;
    for (qsizetype i = 0; i < count; ++i)
        labels << QString::number(i).rightJustified(length, QLatin1Char('8')).left(length);
    return QStringLiteral("&chxl=0:|") + labels.join(QLatin1Char('|')) +
           QStringLiteral("&chxs=0,000000,%1,0,lt").arg(size);
}

// The most values, swinging as far as the line length allows, over eight axes.
QString longestLines()
{
    const int values = int(services::ChartRequest::kMaxValues);
    // The plot is 1000x300: 1000 pixels across, and the rest of the length in swings.
    const double swing =
        double(services::ChartRequest::kMaxLineLength - 1000 - 100) / (values - 1) / 300 * 100;
    QStringList data;
    for (int i = 0; i < values; ++i)
        data << QString::number(i % 2 ? swing : 0, 'f', 3);
    return QStringLiteral("&chxt=x,y,r,t,x,y,r,t&chd=t:") + data.join(QLatin1Char(','));
}

struct Worst {
    const char *name;
    QString query;
};

QList<Worst> worstCharts()
{
    const QString base = QStringLiteral("cht=lc&chs=1000x300&chma=0,0,0,0");
    const QString lines = longestLines();
    return {
        {"text at 72 px", base + lines + labelsFilling(72, 8, services::ChartRequest::kMaxLabels)},
        {"text at 64 px", base + lines + labelsFilling(64, 8, services::ChartRequest::kMaxLabels)},
        {"text at 24 px", base + lines + labelsFilling(24, 7, services::ChartRequest::kMaxLabels)},
        {"title at 72 px",
         base + lines + QStringLiteral("&chts=000000,72&chtt=") +
             QStringList(10, QString(7, QLatin1Char('W'))).join(QLatin1Char('|'))},
    };
}

double msPerRound(int rounds, const std::function<void()> &work)
{
    work(); // warm up fonts and caches
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

std::optional<services::ChartRequest> parse(const QString &query)
{
    services::FormValues values;
    values.add(query);
    QString error;
    auto request = services::ChartRequest::parse(values, &error);
    if (!request)
        std::fprintf(stderr, "refused: %s\n", qPrintable(error));
    return request;
}

// Charts drawn and encoded per second on threads threads of pool, for about a second.
double chartsPerSecond(QThreadPool &pool, const services::ChartRequest &request, int threads)
{
    std::atomic<int> drawn{0};
    QElapsedTimer timer;
    timer.start();
    QList<QFuture<void>> futures;
    for (int t = 0; t < threads; ++t) {
        futures << QtConcurrent::run(&pool, [&] {
            while (timer.elapsed() < 1000) {
                services::ChartPainter(request).png();
                ++drawn;
            }
        });
    }
    for (auto &future : futures)
        future.waitForFinished();
    return drawn * 1000.0 / double(timer.elapsed());
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const QString query = argc > 2 ? QString::fromUtf8(argv[2]) : hundredPointQuery();

    const auto request = parse(query);
    if (!request)
        return 1;
    qsizetype bytes = 0;
    const double parsing = msPerRound(rounds, [&] { parse(query); });
    const double draw = msPerRound(rounds, [&] { services::ChartPainter(*request).image(); });
    const double png =
        msPerRound(rounds, [&] { bytes = services::ChartPainter(*request).png().size(); });
    std::printf("chart %s, %d rounds\n", argc > 2 ? "given" : "of 100 points, 500x250", rounds);
    std::printf("  parse request     %8.3f ms\n", parsing);
    std::printf("  draw image        %8.3f ms\n", draw);
    std::printf("  draw + PNG        %8.3f ms  (%lld bytes)\n", png, (long long)bytes);
    if (argc > 2)
        return 0;

    std::printf("worst charts the limits allow (parse, draw and PNG), limit 50 ms:\n");
    double worst = 0;
    for (const Worst &chart : worstCharts()) {
        const auto worstRequest = parse(chart.query);
        if (!worstRequest)
            return 1;
        const double ms = msPerRound(qMax(1, rounds / 20),
                                     [&] { services::ChartPainter(*parse(chart.query)).png(); });
        worst = qMax(worst, ms);
        std::printf("  %-16s %8.3f ms\n", chart.name, ms);
    }
    std::printf("  worst            %8.3f ms  (limit 50)\n", worst);

    // Threads kept from a first, unmeasured round: each thread sets up its own font caches.
    const int cores = QThread::idealThreadCount();
    QThreadPool pool;
    pool.setMaxThreadCount(cores);
    pool.setExpiryTimeout(-1);
    chartsPerSecond(pool, *request, cores);
    std::printf("program's chart drawn and encoded in this process (the floor for charts.sh):\n");
    std::printf("  1 thread          %8.1f charts/s\n", chartsPerSecond(pool, *request, 1));
    std::printf("  %d threads         %8.1f charts/s\n", cores,
                chartsPerSecond(pool, *request, cores));
    return 0;
}
