#pragma once

#include <QMainWindow>

#include <memory>

class AnchoredPanel;
class QLabel;
class QLineEdit;
class QPushButton;
class SqlConnection;

// What the four editing dialogs share: an ordinary window with the edit-only menu bar, controls
// at fixed places anchored to the top left, a connection of its own, and a Save button that
// Return presses and that the first change of a text field enables.
class EditingDialog : public QMainWindow
{
    Q_OBJECT

public:
    QPushButton *pbSave() const { return m_pbSave; }

protected:
    EditingDialog(const QString &title, QSize contentSize);
    ~EditingDialog() override;

    AnchoredPanel *panel() const { return m_panel; }
    // A single-line text field whose changes enable Save.
    QLineEdit *addField(const char *name, const QRect &rect);
    QLabel *addLabel(const char *name, const QString &text, const QRect &rect,
                     Qt::Alignment alignment);
    QPushButton *addButton(const char *name, const QString &caption, const QRect &rect);
    // Adds Save, disabled, as the default button; clicking it runs pbSave_Action.
    void addSaveButton(const QRect &rect);
    virtual void pbSave_Action() = 0;
    // Whether a save may write now; otherwise tells the user why not, and the dialog keeps its
    // edits for a later Save. A new site needs only the file: a rank request in flight doesn't
    // keep it out of the list.
    enum class Saving { Change, NewSite };
    bool maySave(Saving saving = Saving::Change);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    std::unique_ptr<SqlConnection> db;

private:
    AnchoredPanel *m_panel = nullptr;
    QPushButton *m_pbSave = nullptr;
    bool m_placed = false;
};
