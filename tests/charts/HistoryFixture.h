/*
 * Seeds the test database with one category of sites whose logged ranks cover the cases the chart,
 * data-view and export tests check. It also gives those tests helpers to show that category in the
 * main window, select a site by its ID and build a white PNG picture. insert has to run before
 * open, because open picks the category by its name in the category combo box. The site IDs are
 * kept as strings so they can be passed straight to select, which maps them to a row of the site
 * list model.
 */
#pragma once

#include "TestEnvironment.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "mainwindow/SiteListView.h"
#include "platform/SingleInstance.h"

#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QStringList>

// A category "History" (ID 6) whose sites have the logged days the chart, data view and export
// tests need, each logged in date order.
namespace HistoryFixture
{

// Site IDs
constexpr const char *kThreeDays = "101"; // "Example Site": 100, 120, 90
constexpr const char *kTwoDays = "102";   // "AT&T": 1234, 1201
constexpr const char *kFlat = "103";      // "Flat": 50, 50
constexpr const char *kOnce = "104";      // "Once": 1234567
constexpr const char *kNever = "105";     // "Never": nothing logged
constexpr const char *kLong = "106";      // "Long": 150 days from 2012-10-01, rank 1000 + day
constexpr const char *kYearEnd = "107";   // "Year End": 20000, 1234567, 950, NULL

// Number of consecutive days logged for kLong, which is more than a chart keeps, so tests can
// check which days are dropped.
constexpr int kLongDays = 150;

// Gives the ISO date of the day numbered day, counting from 2012-10-01. Day 0 is 2012-10-01, day
// 31 is 2012-11-01 and day 91 is 2012-12-31. The same function builds kLong's rows and the tests'
// expected dates.
inline QString longDate(int day)
{
    return QDate(2012, 10, 1).addDays(day).toString(Qt::ISODate);
}

inline void insert()
{
    // Sites 101 to 104 and 107 get fixed rows, and 105 gets none. The last row of 107 stores NULL
    // as its rank.
    QStringList statements = {
        "Insert into Category (ID, Name, LastUpdate) values (6, 'History', '2013-03-05')",
        "Insert into Site (ID, Name, URL, CategoryID) values (101, 'Example Site', 'a.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (102, 'AT&T', 'b.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (103, 'Flat', 'c.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (104, 'Once', 'd.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (105, 'Never', 'e.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (106, 'Long', 'f.example', 6)",
        "Insert into Site (ID, Name, URL, CategoryID) values (107, 'Year End', 'g.example', 6)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-03', 100, 101)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-04', 120, 101)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-05', 90, 101)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-04', 1234, 102)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-05', 1201, 102)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-04', 50, 103)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-05', 50, 103)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-03-05', 1234567, 104)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2012-12-30', 20000, 107)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2012-12-31', 1234567, 107)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-01-01', 950, 107)",
        "Insert into Log (LogDate, Rank, SiteID) values ('2013-01-02', NULL, 107)",
    };
    // Appends kLongDays rows for site 106, with day n ranked 1000 + n, so the ranks rise by one a
    // day from 1000 to 1149.
    for (int day = 0; day < kLongDays; ++day)
        statements << QStringLiteral("Insert into Log (LogDate, Rank, SiteID) values ('%1', %2, "
                                     "106)")
                          .arg(longDate(day))
                          .arg(1000 + day);
    TestEnvironment::execute(statements);
}

// The main window showing the category.
inline Main *open()
{
    // Fetched through SingleInstance, so every helper and test acts on the same main window.
    Main *main = SingleInstance<Main>::get();
    // Selects the category by its visible name; if the name is missing, findText gives -1 and the
    // combo box is left with no selection.
    main->pmCategory()->setCurrentIndex(main->pmCategory()->findText("History"));
    return main;
}

inline void select(Main *main, const char *siteId)
{
    // Looks up the row through the site model by ID, so tests don't depend on the order the sites
    // appear in the list.
    main->SiteList()->setSelectedRow(main->siteModel()->rowOfSite(QString::fromLatin1(siteId)));
}

// A picture as the chart service sends it.
inline QByteArray png(QSize size = {500, 250})
{
    // Defaults to 500 by 250, the size the chart request asks for with chs=500x250.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes into the in-memory buffer, so bytes ends up holding a complete PNG file.
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace HistoryFixture
