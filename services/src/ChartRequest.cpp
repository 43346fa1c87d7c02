/*
 * Parses a chart through ChartRequestParser and prices its text: characters times the squared
 * pixel size (at least 24), eightfold above 64 pixels.
 */
#include "ChartRequest.h"

#include "ChartRequestParser.h"

namespace services
{

std::optional<ChartRequest> ChartRequest::parse(const FormValues &values, QString *error)
{
    return ChartRequestParser(values).run(error);
}

qint64 ChartRequest::textWeight(const QString &text, int pixelSize)
{
    const qint64 side = qMax(pixelSize, 24);
    return qint64(text.size()) * side * side * (pixelSize > 64 ? 8 : 1);
}

} // namespace services
