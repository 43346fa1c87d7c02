#pragma once

#include <QWidget>

class QTreeView;
class RecordSet;
class SiteDataModel;

// A window listing a site's logged observations, one row per day, as they were when it was
// opened. Every View Site Data command opens a new one.
class SiteData : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kDesignSize{240, 400};
    static constexpr int kListWidth = 200;

    explicit SiteData(QWidget *parent = nullptr);

    // Opens a new window, titled with the site's name, that lists the Log rows of `log` in
    // their order and deletes itself when closed.
    static SiteData *open(const QString &siteName, const RecordSet &log);

    QTreeView *SiteList() const { return m_siteList; }
    SiteDataModel *model() const { return m_model; }

    // The rank column compares the ranks as stored, as numbers; other columns compare as text.
    bool SiteList_CompareRows(int row1, int row2, int column, int &result) const;

private:
    void Event_Open();
    void fitColumns();
    void fill(const RecordSet &log);

    SiteDataModel *m_model;
    QTreeView *m_siteList;
};
