#include "About.h"

#include "EscapeCloses.h"
#include "HomePage.h"
#include "LinkLabel.h"
#include "WindowPlacement.h"
#include "platform/Browser.h"
#include "tracking/RankSourceQuery.h"

#include <QUrl>

About::About(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("About Tallyhawk"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(428, 260);
    closeOnEscape(this);
    // About has no menu bar: left open alone it would keep a program nobody can reach.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_staticText5 = addLabel(new QLabel(QStringLiteral("Tallyhawk"), this), 14, 39, 24);
    m_staticText5->setObjectName(QStringLiteral("StaticText5"));
    m_staticText2 = new LinkLabel(code::kHomePage, this);
    addLabel(m_staticText2, 157, 31, 12);
    m_staticText2->setObjectName(QStringLiteral("StaticText2"));
    m_staticText2->setAccessibleName(QStringLiteral("Tallyhawk home page"));
    // The palette's link colour stays readable on a dark palette too, and follows a change of it.
    m_staticText2->setForegroundRole(QPalette::Link);
    m_stVersion = addLabel(new QLabel(QStringLiteral("Version"), this), 198, 15, 10);
    m_stVersion->setObjectName(QStringLiteral("stVersion"));
    // Empty, and so silent, until the rank service says where its ranks come from.
    m_stRankSource = addLabel(new QLabel(this), 218, 34, 9);
    m_stRankSource->setObjectName(QStringLiteral("stRankSource"));
    m_stRankSource->setWordWrap(true);
    m_rankSource = new RankSourceQuery(this);
    connect(m_rankSource, &RankSourceQuery::known, m_stRankSource,
            [this](const RankSource &source) { m_stRankSource->setText(source.describe()); });
    connect(m_staticText2, &LinkLabel::activated, this, &About::StaticText2_MouseUp);

    Event_Open();
    centerOnMainScreen(this);
}

QLabel *About::addLabel(QLabel *label, int top, int height, int points)
{
    label->setGeometry(9, top, 400, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font(QStringLiteral("Geneva"));
    font.setPointSize(points);
    label->setFont(font);
    return label;
}

void About::Event_Open()
{
    m_stVersion->setText(QStringLiteral("Version: ") + QStringLiteral(TALLYHAWK_VERSION));
    m_rankSource->ask();
}

void About::StaticText2_MouseUp()
{
    browser::open(this, QUrl(code::kHomePage));
}
