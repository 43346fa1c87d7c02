#include "EditingDialog.h"

#include "SiteListHost.h"
#include "menus/EscapeCloses.h"
#include "menus/MenuBar.h"
#include "menus/WindowPlacement.h"
#include "platform/AnchoredPanel.h"
#include "platform/Code.h"
#include "platform/Platform.h"
#include "platform/SqlConnection.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <limits>

namespace
{
constexpr Qt::Alignment kTopLeft = Qt::AlignLeft | Qt::AlignTop;
} // namespace

EditingDialog::EditingDialog(const QString &title, QSize contentSize)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    closeOnEscape(this); // there is no Cancel button: Escape leaves without saving
    MenuBar *bar = MenuBar::EditBar(this);
    setMenuBar(bar);
    m_panel = new AnchoredPanel(contentSize, this);
    setCentralWidget(m_panel);
    // The window holds the design, grown for a large font, and no more: resizing would only
    // add empty space to controls anchored to the top left. A window of fixed size also gets
    // no maximise button from any window manager.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    db = std::make_unique<SqlConnection>();
    db->setDatabaseFile(code::fGlobalDB);
    if (!db->databaseConnect())
        Platform::instance().message(this, QStringLiteral("Can't open database file."));
}

EditingDialog::~EditingDialog() = default;

QLineEdit *EditingDialog::addField(const char *name, const QRect &rect)
{
    auto *field = new QLineEdit(m_panel);
    field->setObjectName(QString::fromLatin1(name));
    // A stored text of any length is shown, and saved back, whole: no limit cuts it.
    field->setMaxLength(std::numeric_limits<int>::max());
    m_panel->place(field, rect, kTopLeft);
    // Any change of the text, the program's own included, enables Save; nothing disables it.
    connect(field, &QLineEdit::textChanged, this, [this] {
        if (m_pbSave)
            m_pbSave->setEnabled(true);
    });
    return field;
}

QLabel *EditingDialog::addLabel(const char *name, const QString &text, const QRect &rect,
                                Qt::Alignment alignment)
{
    auto *label = new QLabel(text, m_panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment | Qt::AlignVCenter);
    m_panel->place(label, rect, kTopLeft);
    return label;
}

QPushButton *EditingDialog::addButton(const char *name, const QString &caption, const QRect &rect)
{
    auto *button = new QPushButton(caption, m_panel);
    button->setObjectName(QString::fromLatin1(name));
    m_panel->place(button, rect, kTopLeft);
    return button;
}

bool EditingDialog::maySave(Saving saving)
{
    const SiteListHost *main = SiteListHost::existing();
    if (!main)
        return true;
    const QString refused =
        saving == Saving::NewSite ? main->writesRefused() : main->changesRefused();
    if (!refused.isEmpty())
        Platform::instance().message(this, refused);
    return refused.isEmpty();
}

void EditingDialog::addSaveButton(const QRect &rect)
{
    m_pbSave = addButton("pbSave", QStringLiteral("Save"), rect);
    m_pbSave->setDefault(true);
    m_pbSave->setEnabled(false);
    connect(m_pbSave, &QPushButton::clicked, this, [this] { pbSave_Action(); });
}

void EditingDialog::showEvent(QShowEvent *event)
{
    // The dialog opens wholly on the screen that holds the main window, beside it.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        if (const SiteListHost *main = SiteListHost::existing())
            placeOnScreenOf(this, main->windowFrame());
    }
    QMainWindow::showEvent(event);
}

void EditingDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys the focused control leaves alone arrive here: Return presses the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_pbSave &&
        m_pbSave->isEnabled()) {
        m_pbSave->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
