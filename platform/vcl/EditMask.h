#pragma once
// The edit-mask language of the masked edit, as a plain class that holds the
// characters typed into a mask, without a widget.
//
// A mask has up to three fields separated by ';':
//   mask ; save-literals ; blank
// The save-literals field "0" keeps the literal characters out of Text (any
// other value, or none, keeps them); the blank field gives the character
// shown in an empty position (default '_').
//
// Mask characters:
//   0  digit, required          9  digit, optional
//   #  digit or sign, optional
//   L  letter, required         l  letter, optional
//   A  letter or digit, required  a  letter or digit, optional
//   C  any character, required  c  any character, optional
//   >  upper case from here     <  lower case from here   <>  case as typed
//   \  the next character is a literal
//   !  text set into the mask is aligned to the right (leading positions
//      stay blank), and leading blanks are left out of Text without literals
//   /  the date separator and : the time separator of the format settings
//   any other character is a literal, shown and skipped by the caret.
//
// EditText is what the edit shows: every position, blanks as the blank
// character. Text is EditText with blanks as spaces (save-literals), or only
// the input positions (no literals; trailing blanks dropped, leading ones
// with '!').
#include "Exceptions.h"
#include "qvglobal.h"

#include <QList>
#include <QString>

namespace vcl {

/// Raised when the text of a masked edit does not satisfy its mask.
class QVUTEIS_EXPORT EDBEditError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

/// Message of EDBEditError for an incomplete entry.
QVUTEIS_EXPORT extern const char16_t *const SMaskEditErr;

class QVUTEIS_EXPORT TEditMaskEngine {
public:
    TEditMaskEngine() = default;
    explicit TEditMaskEngine(const QString &mask) { SetMask(mask); }

    /// Sets the mask; the current Text is put into the new mask.
    void SetMask(const QString &mask);
    QString Mask() const { return m_mask; }
    bool IsMasked() const { return !m_slots.isEmpty(); }
    QChar BlankChar() const { return m_blank; }
    bool SaveLiterals() const { return m_saveLiterals; }
    bool Reverse() const { return m_reverse; }

    /// Positions of the mask (its EditText length).
    int Length() const { return int(m_slots.size()); }
    bool IsLiteral(int pos) const;
    bool IsRequired(int pos) const;
    /// Whether `ch` may stand at input position `pos`; `converted` gets it
    /// in the case the mask asks for.
    bool Accepts(int pos, QChar ch, QChar *converted = nullptr) const;

    QString EditText() const;
    /// Sets the positions from `text`, position by position; a character a
    /// position does not accept (or the blank character) leaves it blank.
    void SetEditText(const QString &text);
    QString Text() const;
    /// Puts a value into the mask: with save-literals its characters line up
    /// with the positions; without, they fill the input positions in order.
    /// A shorter value is aligned left, or right with '!'.
    void SetText(const QString &text);
    /// EditText of an empty entry.
    QString EmptyEditText() const;
    /// No input position holds a character.
    bool IsEmpty() const;
    void Clear();

    /// Caret and selection, counted from 0 over EditText.
    int SelStart() const { return m_selStart; }
    int SelLength() const { return m_selLength; }
    int Caret() const { return m_selStart + m_selLength; }
    void SetSelection(int start, int length);
    void SetCaret(int pos) { SetSelection(pos, 0); }

    /// Typing: a selection is cleared first; a literal under the caret is
    /// skipped; an accepted character fills the position and the caret moves
    /// to the next input position. A character that is not accepted but
    /// equals a literal further on moves the caret past that literal. False
    /// when the character was refused (nothing changed then).
    bool InputChar(QChar ch);
    /// Clears the selection, or the input position before the caret (the
    /// caret moves there).
    void Backspace();
    /// Clears the selection, or the input position at the caret.
    void Delete();
    /// Types each character of `text` in turn; characters refused are
    /// skipped. False when none was taken.
    bool Paste(const QString &text);
    /// The selection's EditText characters; Cut also clears them.
    QString SelText() const;
    QString Cut();

    /// Caret movement over the input positions, literals skipped.
    int NextInput(int pos) const;  ///< first input position >= pos, or Length()
    int PrevInput(int pos) const;  ///< last input position < pos, or -1
    void MoveLeft();
    void MoveRight();
    void Home();
    void End();
    /// Moves a caret resting on a literal to the next input position.
    void CheckCursor();

    /// True when every required position is filled; otherwise `errorPos`
    /// gets the first empty required position.
    bool Validate(int *errorPos = nullptr) const;
    /// Raises EDBEditError with SMaskEditErr when Validate fails.
    void ValidateOrRaise() const;

    /// The value formatted through a mask, as Text gives it.
    static QString FormatMaskText(const QString &mask, const QString &value);

private:
    enum Kind : quint8 { Literal, Digit, DigitSign, Letter, AlphaNum, AnyChar };
    enum Case : quint8 { AsTyped, Upper, Lower };
    struct Slot {
        Kind kind = Literal;
        bool required = false;
        Case charCase = AsTyped;
        QChar literal;
    };
    void clearRange(int start, int end);
    bool clearSelection();

    QString m_mask;
    QList<Slot> m_slots;
    QList<QChar> m_data;   // one per slot; null = blank (literals ignored)
    QString m_plain;       // text while unmasked
    bool m_saveLiterals = true;
    bool m_reverse = false;
    QChar m_blank = QLatin1Char('_');
    int m_selStart = 0;
    int m_selLength = 0;
};

} // namespace vcl
