#pragma once

#include <QWidget>

class QLabel;
class LinkLabel;
class RankSourceQuery;

// The About window: the product name, a link to its home page, the version and, when the rank
// service tells, where ranks come from.
class About : public QWidget
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);

    QLabel *versionLabel() const { return m_stVersion; }
    LinkLabel *linkLabel() const { return m_staticText2; }
    QLabel *rankSourceLabel() const { return m_stRankSource; }

private:
    QLabel *addLabel(QLabel *label, int top, int height, int points);
    void Event_Open();
    void StaticText2_MouseUp();

    QLabel *m_staticText5 = nullptr;
    LinkLabel *m_staticText2 = nullptr;
    QLabel *m_stVersion = nullptr;
    QLabel *m_stRankSource = nullptr;
    RankSourceQuery *m_rankSource = nullptr;
};
