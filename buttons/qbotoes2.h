#pragma once
// qbotoes2: the second generation of preset action buttons.
//
// A TqBitBtn2 takes caption, hint, glyph, glyph layout and spacing from the
// kind chosen in KindPersonalizado; it never changes its size. A preset
// button stores only its kind in a form description; setting Caption or Hint
// by hand turns it into a custom one, which stores what it shows.
#include "Buttons.h"
#include "qvglobal.h"

#include <QString>
#include <cstdint>

namespace qbotoes2 {
Q_NAMESPACE_EXPORT(QVUTEIS_EXPORT)

/// Preset kinds of TqBitBtn2; qCustom applies none.
enum TKindPersonalizado : uint8_t {
    qCustom, qIncluir, qAlterar, qCancelar, qGravar, qExcluir, qPrimeiro, qAnterior, qProximo,
    qUltimo, qPesquisar, qAtualizar, qFechar, qVoltar, qConfirmar, qSair, qImprimir, qVisualiza,
    qPreview, qGrafico, qPrintSetup, qCalculadora, qCalcFita, qCD, qNovo
};
Q_ENUM_NS(TKindPersonalizado)

/// Bitmap button with a preset kind (second generation: the glyph left of
/// the caption, 90 by 44 pixels when created).
class QVUTEIS_EXPORT TqBitBtn2 : public vcl::TBitBtn {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(vcl::TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(QString About MEMBER FAbout STORED false)
    Q_PROPERTY(qbotoes2::TKindPersonalizado KindPersonalizado READ getKindPersonalizado WRITE GravaKindPersonalizado)
    Q_CLASSINFO("Stored.Hint", "GetCustom")
    Q_CLASSINFO("Stored.Caption", "GetCustom")
    Q_CLASSINFO("Stored.Glyph", "GetCustom")

public:
    /// A custom button of 90 by 44 pixels, no preset applied.
    Q_INVOKABLE explicit TqBitBtn2(classes::TComponent *owner = nullptr);
    ~TqBitBtn2() override;

    TKindPersonalizado getKindPersonalizado() const { return fKindPersonalizado; }
    /// Chooses the kind and applies its preset; every kind, qCustom too,
    /// resets NumGlyphs to 1 and ModalResult to 0.
    void GravaKindPersonalizado(TKindPersonalizado value);

    QString GetCaption() const;
    /// Sets the caption and makes the button custom.
    void SetCaption(const QString &value);
    /// Sets the hint and makes the button custom.
    void SetHint(const QString &value) override;

    QString About() const { return FAbout; }
    void SetAbout(const QString &value) { FAbout = value; }

    /// True while the kind is qCustom: caption, hint and glyph are stored then.
    Q_INVOKABLE bool GetCustom() const { return fKindPersonalizado == qCustom; }

protected:
    /// Caption and hint without touching the kind (what the presets use).
    void SetAntCaption(const QString &value);
    void SetAntHint(const QString &value);
    QString GetHint() const { return Hint(); }

private:
    TKindPersonalizado fKindPersonalizado = qCustom;
    QString FAbout;
};

} // namespace qbotoes2
