#pragma once

#include "EditingDialog.h"

class ColourSwatch;

// The fields of the Add Site and Edit Site dialogs: name, URL, note, and the halo colour with
// its Change Color button, placed from `fieldsTop`, the top of the name field.
class SiteDialog : public EditingDialog
{
    Q_OBJECT

public:
    QLineEdit *tfName() const { return m_tfName; }
    QLineEdit *tfURL() const { return m_tfURL; }
    QLineEdit *tfNote() const { return m_tfNote; }
    ColourSwatch *recHalo() const { return m_recHalo; }
    QPushButton *pbChangeColor() const { return m_pbChangeColor; }

protected:
    struct Design {
        QString title;
        QSize contentSize;
        int fieldsTop;
        int hintWidth; // of the line beside Change Color
        int saveTop;
    };
    explicit SiteDialog(const Design &design);

    // Lets the user pick the halo colour, starting at the swatch's; true when it changed.
    bool pickHaloColour();

private:
    QLineEdit *m_tfName = nullptr;
    QLineEdit *m_tfURL = nullptr;
    QLineEdit *m_tfNote = nullptr;
    ColourSwatch *m_recHalo = nullptr;
    QPushButton *m_pbChangeColor = nullptr;
};
