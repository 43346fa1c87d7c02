/*
 * Turns a form's image-chart parameters into a ChartRequest, one parameter at a time, and refuses
 * the whole chart at the first value it cannot use. run() calls the steps in a fixed order; each
 * reads FormValues and fills the shared m_request. Later steps rely on earlier ones: chds and chco
 * apply to the series chd made, the room check needs both chs and chma, and chxl and chxs index
 * the axes chxt made. Counters kept across steps bound the values and labels of the whole chart,
 * and a last step estimates the cost of drawing the finished chart. fail() stores the message and
 * returns false, so a step can end with return fail(...).
 */
#include "ChartRequestParser.h"

#include <QRegularExpression>

#include <cmath>

namespace services
{

namespace
{

// The parameter names accepted; knownOnly() refuses a request that carries any other name, so an
// unsupported option is reported rather than ignored.
const QStringList kKnownParameters = {
    QStringLiteral("cht"),  QStringLiteral("chs"),  QStringLiteral("chd"),  QStringLiteral("chds"),
    QStringLiteral("chco"), QStringLiteral("chtt"), QStringLiteral("chts"), QStringLiteral("chma"),
    QStringLiteral("chxt"), QStringLiteral("chxl"), QStringLiteral("chxs"),
};

std::optional<QColor> parseColor(const QString &text)
{
    // Six hex digits for red, green and blue, and optionally two more for alpha: FF990080 gives
    // FF9900 with alpha 0x80, which is 128. Without the pair, alpha is 255.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const uint rgb = text.left(6).toUInt(nullptr, 16);
    const int alpha = text.size() == 8 ? text.mid(6).toInt(nullptr, 16) : 255;
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
}

// A finite number: "nan" and "inf" read as numbers but can't be placed on a chart.
std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    // Spaces around the number are allowed, so " 5" reads as 5; an empty item or one like "5x"
    // fails.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<int> parseFontSize(const QString &text)
{
    const auto size = parseNumber(text);
    // Sizes from 1 to 72 pixels are accepted and fractions are rounded: 11.6 becomes 12, and 72.4
    // is still in range and becomes 72.
    if (!size || *size < 1 || *size > 72)
        return std::nullopt;
    return qRound(*size);
}

} // namespace

std::optional<ChartRequest> ChartRequestParser::run(QString *error)
{
    // The order matters. && stops at the first step that fails, leaving its message in m_error,
    // and each step may rely on earlier ones: series before chds and chco, size and margins before
    // room, axes before chxl and chxs, and everything before drawingCost.
    const bool ok = knownOnly() && type() && size() && data() && scale() && colors() && title() &&
                    titleStyle() && margins() && room() && axes() && axisLabels() && axisStyles() &&
                    drawingCost();
    if (!ok) {
        *error = m_error;
        return std::nullopt;
    }
    return m_request;
}

bool ChartRequestParser::fail(const QString &message)
{
    // Only the latest message is kept; run() stops at the first failure, so that message is the
    // one reported.
    m_error = message;
    return false;
}

bool ChartRequestParser::knownOnly()
{
    // A single unknown name refuses the whole request before any value is read.
    for (const QString &name : m_values.names()) {
        if (!kKnownParameters.contains(name))
            return fail(QStringLiteral("%1: this parameter is not supported").arg(name));
    }
    return true;
}

bool ChartRequestParser::type()
{
    const QString cht = m_values.value(QStringLiteral("cht"));
    if (cht != QLatin1String("lc"))
        return fail(QStringLiteral("cht: only line charts (cht=lc) are drawn"));
    return true;
}

bool ChartRequestParser::size()
{
    // At most six digits a side keeps toInt() well away from overflow before the limits below are
    // checked.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})x(\\d{1,6})$"));
    const auto match = pattern.match(m_values.value(QStringLiteral("chs")));
    if (!match.hasMatch())
        return fail(QStringLiteral("chs: give the size as WIDTHxHEIGHT in pixels"));
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // The side limits are tested first, so the product of two sides of at most 1000 fits in an
    // int: 600x500 makes 300,000 and passes, while 600x501 is refused.
    if (width < 1 || height < 1 || width > ChartRequest::kMaxSide ||
        height > ChartRequest::kMaxSide || width * height > ChartRequest::kMaxPixels)
        return fail(QStringLiteral("chs: a chart may be at most %1 pixels a side and %2 "
                                   "pixels in all")
                        .arg(ChartRequest::kMaxSide)
                        .arg(ChartRequest::kMaxPixels));
    m_request.size = QSize(width, height);
    return true;
}

bool ChartRequestParser::data()
{
    const QString chd = m_values.value(QStringLiteral("chd"));
    if (!chd.startsWith(QLatin1String("t:")) || chd.size() == 2)
        return fail(QStringLiteral("chd: give the values as text, t:1,2,3"));
    // "|" separates series and "," separates their values: t:1,_,3|4,5 gives one series of 1, a
    // gap and 3, and a second series of 4 and 5.
    const QStringList lines = chd.mid(2).split(QLatin1Char('|'));
    for (const QString &line : lines) {
        ChartRequest::Series series;
        for (const QString &item : line.split(QLatin1Char(','))) {
            if (!appendValue(&series, item))
                return false;
        }
        m_request.series.append(series);
    }
    return true;
}

bool ChartRequestParser::appendValue(ChartRequest::Series *series, const QString &item)
{
    // m_valueCount counts the values of all series together, gaps included, and is raised before
    // the test, so the 2001st value anywhere in chd is the one refused.
    if (++m_valueCount > ChartRequest::kMaxValues)
        return fail(QStringLiteral("chd: a chart may hold at most %1 values")
                        .arg(ChartRequest::kMaxValues));
    // A lone underscore, with spaces allowed around it, marks a missing value; an empty item is
    // not a gap and fails as a number.
    if (item.trimmed() == QLatin1String("_")) {
        series->values.append(std::nullopt);
        return true;
    }
    const auto value = parseNumber(item);
    if (!value)
        return fail(QStringLiteral("chd: \"%1\" is neither a finite number nor _").arg(item));
    series->values.append(value);
    return true;
}

bool ChartRequestParser::scale()
{
    // Without chds, each series keeps the range it was created with.
    if (!m_values.contains(QStringLiteral("chds")))
        return true;
    QList<double> numbers;
    for (const QString &item : m_values.value(QStringLiteral("chds")).split(QLatin1Char(','))) {
        const auto number = parseNumber(item);
        if (!number)
            return fail(QStringLiteral("chds: \"%1\" is not a finite number").arg(item));
        numbers.append(*number);
    }
    // Splitting never yields an empty list, and an empty item fails as a number above, so an even
    // count here means at least one pair.
    if (numbers.size() % 2 != 0)
        return fail(QStringLiteral("chds: give the range as pairs of numbers, bottom,top"));
    // For example, chds=0,50,10,20 over three series gives 0..50 to the first, 10..20 to the
    // second, and 10..20 again to the third.
    for (qsizetype i = 0; i < m_request.series.size(); ++i) {
        // Series beyond the pairs given use the last pair.
        const qsizetype pair = qMin(i, numbers.size() / 2 - 1);
        ChartRequest::Series &series = m_request.series[i];
        series.bottom = numbers.at(2 * pair);
        series.top = numbers.at(2 * pair + 1);
        // With equal ends, a value's share of the span would be a division by zero.
        if (series.bottom == series.top)
            return fail(QStringLiteral("chds: the two ends of a range must differ"));
        // Values are placed by their share of the span, which must be a number too.
        if (!std::isfinite(series.top - series.bottom))
            return fail(QStringLiteral("chds: the range is too wide to draw"));
    }
    return true;
}

bool ChartRequestParser::colors()
{
    if (!m_values.contains(QStringLiteral("chco")))
        return true;
    const QStringList items = m_values.value(QStringLiteral("chco")).split(QLatin1Char(','));
    for (qsizetype i = 0; i < m_request.series.size(); ++i) {
        // Colours repeat in turn when there are fewer of them than series: FF0000,00FF00 over
        // three series gives red, green, red. Items beyond the number of series are never checked.
        const QString &item = items.at(i % items.size());
        const auto color = parseColor(item);
        if (!color)
            return fail(QStringLiteral("chco: \"%1\" is not a colour RRGGBB").arg(item));
        m_request.series[i].color = *color;
    }
    return true;
}

bool ChartRequestParser::title()
{
    // An empty chtt means no title; "|" splits the lines, so "A|B" gives two.
    const QString text = m_values.value(QStringLiteral("chtt"));
    if (text.isEmpty())
        return true;
    m_request.titleLines = text.split(QLatin1Char('|'));
    // The split comes first; a title that is too long is discarded along with the rest of the
    // request.
    if (m_request.titleLines.size() > ChartRequest::kMaxTitleLines)
        return fail(QStringLiteral("chtt: a title may have at most %1 lines")
                        .arg(ChartRequest::kMaxTitleLines));
    return true;
}

bool ChartRequestParser::titleStyle()
{
    if (!m_values.contains(QStringLiteral("chts")))
        return true;
    const QStringList fields = m_values.value(QStringLiteral("chts")).split(QLatin1Char(','));
    // The colour field is required even when only the size is meant to change; the size defaults
    // to 12.
    const auto color = parseColor(fields.value(0));
    const auto size = parseFontSize(fields.value(1, QStringLiteral("12")));
    if (!color || !size)
        return fail(QStringLiteral("chts: give the title style as RRGGBB,size"));
    m_request.titleColor = *color;
    m_request.titleSize = *size;
    // Any alignment other than l or r, including the default c, centres the title.
    const QString align = fields.value(2, QStringLiteral("c"));
    m_request.titleAlignment = align == QLatin1String("l")   ? Qt::AlignLeft
                               : align == QLatin1String("r") ? Qt::AlignRight
                                                             : Qt::AlignHCenter;
    return true;
}

bool ChartRequestParser::margins()
{
    if (!m_values.contains(QStringLiteral("chma")))
        return true;
    // A legend size may follow "|"; there is no legend to size.
    const QString text = m_values.value(QStringLiteral("chma")).section(QLatin1Char('|'), 0, 0);
    const QStringList items = text.split(QLatin1Char(','));
    QList<int> sides;
    for (const QString &item : items) {
        bool ok = false;
        // Each side must be a whole number; spaces around it are allowed, but fractions and
        // negative numbers are refused.
        const int side = item.trimmed().toInt(&ok);
        if (!ok || side < 0)
            return fail(QStringLiteral("chma: give the margins as left,right,top,bottom"));
        // No margin can be wider than the picture; larger ones would overflow when added up.
        if (side > ChartRequest::kMaxSide)
            return fail(QStringLiteral("chma: a margin may be at most %1 pixels")
                            .arg(ChartRequest::kMaxSide));
        sides.append(side);
    }
    // There must be exactly four sides; a missing or extra side is refused once all items have
    // been read.
    if (sides.size() != 4)
        return fail(QStringLiteral("chma: give the margins as left,right,top,bottom"));
    // The parameter lists left, right, top, bottom, while QMargins takes left, top, right, bottom:
    // chma=40,10,5,20 gives 40 left, 10 right, 5 top and 20 bottom.
    m_request.margins = QMargins(sides[0], sides[2], sides[1], sides[3]);
    return true;
}

// Checked after both chs and chma: the default margins can fill a small picture too.
bool ChartRequestParser::room()
{
    // The default margins take 50 pixels of width and 30 of height, so chs=50x100 leaves a plot
    // zero pixels wide and is refused.
    const QSize plot = m_request.size.shrunkBy(m_request.margins);
    if (plot.width() < 1 || plot.height() < 1)
        return fail(QStringLiteral("chma: the margins leave no room for the plot"));
    return true;
}

bool ChartRequestParser::axes()
{
    if (!m_values.contains(QStringLiteral("chxt")))
        return true;
    const QStringList names = m_values.value(QStringLiteral("chxt")).split(QLatin1Char(','));
    // The count is checked before any name is read, so nine axes are refused here even if some of
    // the names are invalid.
    if (names.size() > ChartRequest::kMaxAxes)
        return fail(
            QStringLiteral("chxt: a chart may have at most %1 axes").arg(ChartRequest::kMaxAxes));
    for (const QString &name : names) {
        const QString side = name.trimmed();
        // Each name must be one of the four letters; a repeated letter is kept as an axis of its
        // own, with its own index.
        if (side.size() != 1 || !QStringLiteral("xyrt").contains(side))
            return fail(QStringLiteral("chxt: \"%1\" is not an axis (x, y, r or t)").arg(name));
        ChartRequest::Axis axis;
        axis.side = side.at(0).toLatin1();
        m_request.axes.append(axis);
    }
    return true;
}

// The axis an index of chxl or chxs names.
ChartRequest::Axis *ChartRequestParser::axisAt(const QString &parameter, const QString &indexText)
{
    bool ok = false;
    const int index = indexText.toInt(&ok);
    // Indexes count from 0 in chxt's order; the message is set here, so callers only need to
    // return false.
    if (!ok || index < 0 || index >= m_request.axes.size()) {
        fail(QStringLiteral("%1: \"%2\" is not the index of an axis in chxt")
                 .arg(parameter, indexText));
        return nullptr;
    }
    return &m_request.axes[index];
}

bool ChartRequestParser::axisLabels()
{
    if (!m_values.contains(QStringLiteral("chxl")))
        return true;
    // An item made of digits and a colon selects an axis, and each item after it, up to the next
    // marker, is one of that axis's labels: 0:|a|b|1:|c gives axis 0 two labels and axis 1 one.
    static const QRegularExpression marker(QStringLiteral("^(\\d+):$"));
    ChartRequest::Axis *axis = nullptr;
    for (const QString &item : m_values.value(QStringLiteral("chxl")).split(QLatin1Char('|'))) {
        const auto match = marker.match(item);
        if (match.hasMatch()) {
            axis = axisAt(QStringLiteral("chxl"), match.captured(1));
            if (!axis)
                return false;
            // Naming an axis again replaces its labels, and their count is taken back, so
            // m_labelCount stays the total across all axes.
            m_labelCount -= axis->labels.size();
            axis->labels.clear();
        } else if (!axis) {
            // Labels that come before the first marker belong to no axis.
            return fail(QStringLiteral("chxl: labels must follow an axis index such as 0:"));
        } else if (++m_labelCount > ChartRequest::kMaxLabels) {
            return fail(QStringLiteral("chxl: a chart may have at most %1 axis labels")
                            .arg(ChartRequest::kMaxLabels));
        } else {
            // An empty item between two bars becomes an empty label and still takes a position on
            // the axis.
            axis->labels.append(item);
        }
    }
    return true;
}

bool ChartRequestParser::axisStyles()
{
    if (!m_values.contains(QStringLiteral("chxs")))
        return true;
    // Each style names its own axis, so styles may come in any order; a later style for the same
    // axis overwrites the earlier one.
    for (const QString &style : m_values.value(QStringLiteral("chxs")).split(QLatin1Char('|'))) {
        if (!axisStyle(style))
            return false;
    }
    return true;
}

// One axis style: index and number format, label colour, label size, alignment, drawing
// (l axis line, t tick marks). The number format is not applied: chxl labels are drawn as
// given.
bool ChartRequestParser::axisStyle(const QString &style)
{
    // Only the leading digits form the index, so a number format after them, as in 1N*s*, is
    // passed over.
    static const QRegularExpression index(QStringLiteral("^(\\d+)"));
    const QStringList fields = style.split(QLatin1Char(','));
    const auto match = index.match(fields.value(0));
    // With no leading digits the captured text is empty, and axisAt() refuses it as an index.
    ChartRequest::Axis *axis = axisAt(QStringLiteral("chxs"), match.captured(1));
    if (!axis)
        return false;
    // Colour and size fall back to their defaults when their fields are absent, but an empty field
    // between two commas fails to parse.
    const auto color = parseColor(fields.value(1, QStringLiteral("666666")));
    const auto size = parseFontSize(fields.value(2, QStringLiteral("11")));
    if (!color || !size)
        return fail(QStringLiteral("chxs: give an axis style as index,RRGGBB,size"));
    axis->color = *color;
    axis->labelSize = *size;
    // Only a fifth field changes what is drawn. Its letters are l for the axis line and t for tick
    // marks: "lt" keeps both, "t" drops the line, and a field with neither letter drops both.
    if (fields.size() > 4) {
        axis->drawLine = fields.at(4).contains(QLatin1Char('l'));
        axis->drawTicks = fields.at(4).contains(QLatin1Char('t'));
    }
    return true;
}

// Checked last, on the chart as read: what drawing it would cost.
bool ChartRequestParser::drawingCost()
{
    if (lineLength() > ChartRequest::kMaxLineLength)
        return fail(QStringLiteral("chd: the lines are too long to draw: at most %1 pixels of "
                                   "line in all")
                        .arg(ChartRequest::kMaxLineLength));
    if (textWeight() > ChartRequest::kMaxTextWeight)
        return fail(QStringLiteral("chxl, chtt: the labels and the title hold too much text to "
                                   "draw at their sizes"));
    return true;
}

// The length of all segments of all series, measured in the picture less its margins: the
// plot is no larger than that.
qint64 ChartRequestParser::lineLength() const
{
    const QSize inside = m_request.size.shrunkBy(m_request.margins);
    double length = 0;
    for (const ChartRequest::Series &series : m_request.series) {
        const auto &values = series.values;
        // The horizontal distance between neighbouring values. A series with a single value draws
        // no segment, so a step of 0 is never added.
        const double step = values.size() > 1 ? double(inside.width()) / (values.size() - 1) : 0;
        const double low = qMin(series.bottom, series.top);
        const double high = qMax(series.bottom, series.top);
        for (qsizetype i = 1; i < values.size(); ++i) {
            if (!values.at(i - 1) || !values.at(i))
                continue;
            // Values are clamped to the range before measuring, so a value far outside the range
            // adds no more than the full height.
            const double rise =
                qBound(low, *values.at(i), high) - qBound(low, *values.at(i - 1), high);
            // Each segment counts its horizontal extent plus its vertical extent, which is never
            // less than its straight length. At 500x250 with the default margins the inside is
            // 450x220, so 101 values give a step of 4.5; a swing from bottom to top adds 224.5,
            // and 100 such swings add 22,450.
            length += step + inside.height() * std::abs(rise) / (high - low);
        }
    }
    // Rounded up, so a fraction over the limit still counts.
    return qint64(std::ceil(length));
}

qint64 ChartRequestParser::textWeight() const
{
    // Title lines are weighed at the title size and labels at their axis's size. Ten
    // five-character labels at 11 pixels count as 24, giving 10 × 5 × 576 = 28,800.
    qint64 weight = 0;
    for (const QString &line : m_request.titleLines)
        weight += ChartRequest::textWeight(line, m_request.titleSize);
    for (const ChartRequest::Axis &axis : m_request.axes) {
        for (const QString &label : axis.labels)
            weight += ChartRequest::textWeight(label, axis.labelSize);
    }
    return weight;
}

} // namespace services
