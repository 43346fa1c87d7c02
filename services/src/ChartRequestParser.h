#pragma once

#include "ChartRequest.h"
#include "FormValues.h"

#include <QString>

#include <optional>

namespace services
{

// Reads chart parameters one by one into a ChartRequest, stopping at the first it can't use.
class ChartRequestParser
{
public:
    explicit ChartRequestParser(const FormValues &values) : m_values(values) {}

    // The chart, or nothing with the reason in error.
    std::optional<ChartRequest> run(QString *error);

private:
    bool fail(const QString &message);

    bool knownOnly();
    bool type();
    bool size();
    bool data();
    bool appendValue(ChartRequest::Series *series, const QString &item);
    bool scale();
    bool colors();
    bool title();
    bool titleStyle();
    bool margins();
    bool room();
    bool axes();
    ChartRequest::Axis *axisAt(const QString &parameter, const QString &indexText);
    bool axisLabels();
    bool axisStyles();
    bool axisStyle(const QString &style);
    bool drawingCost();
    qint64 lineLength() const;
    qint64 textWeight() const;

    const FormValues &m_values;
    ChartRequest m_request;
    QString m_error;
    qsizetype m_valueCount = 0;
    qsizetype m_labelCount = 0;
};

} // namespace services
