#pragma once

#include <QWidget>

class QImage;
class QLabel;

// A window that shows one rank chart picture. Every chart gets a window of its own, which
// stays open until the user closes it.
class AlexaChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{500, 250};

    explicit AlexaChart(const QImage &picture, QWidget *parent = nullptr);

    // Opens a new chart window that deletes itself when closed.
    static AlexaChart *open(const QImage &picture);

    QLabel *cvChart() const { return m_cvChart; }

private:
    QLabel *m_cvChart;
};
