#pragma once
// ySobre: the component that an application drops on its main form to get an
// about window.
#include "Component.h"
#include "qvglobal.h"

#include <QString>

namespace ySobre {

/// Non-visual component: fills the about form (yunitSobre::TfrmSobre) from
/// its properties or, with InfoAutomatica, from the version information of
/// the running executable, and shows it. Registered on the palette page "vaxel".
class QVUTEIS_EXPORT TySobre : public classes::TComponent {
    Q_OBJECT
    Q_PROPERTY(bool InfoAutomatica READ InfoAutomatica WRITE SetInfoAutomatica)
    Q_PROPERTY(QString NomeSoftware READ NomeSoftware WRITE SetNomeSoftware)
    Q_PROPERTY(QString Versao READ Versao WRITE SetVersao)
    Q_PROPERTY(QString Copyright READ Copyright WRITE SetCopyright)
    Q_PROPERTY(QString Comentario READ Comentario WRITE SetComentario)
    Q_PROPERTY(QString telefone READ telefone WRITE Settelefone)
    Q_PROPERTY(QString email READ email WRITE Setemail)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_CLASSINFO("Default.InfoAutomatica", "False")

public:
    Q_INVOKABLE explicit TySobre(classes::TComponent *owner = nullptr);

    bool InfoAutomatica() const { return FInfoAutomatica; }
    void SetInfoAutomatica(bool value) { FInfoAutomatica = value; }
    QString NomeSoftware() const { return FNomeSoftware; }
    void SetNomeSoftware(const QString &value) { FNomeSoftware = value; }
    QString Versao() const { return FVersao; }
    void SetVersao(const QString &value) { FVersao = value; }
    QString Copyright() const { return FCopyright; }
    void SetCopyright(const QString &value) { FCopyright = value; }
    QString Comentario() const { return FComentario; }
    void SetComentario(const QString &value) { FComentario = value; }
    QString telefone() const { return Ftelefone; }
    void Settelefone(const QString &value) { Ftelefone = value; }
    QString email() const { return Femail; }
    void Setemail(const QString &value) { Femail = value; }
    QString URL() const { return FURL; }
    void SetURL(const QString &value) { FURL = value; }

    /// Creates the about form on first use and fills it, without showing it.
    void CriaTela();
    /// CriaTela, then shows the form modally.
    void MostraTela();
    /// CriaTela, then the text of the name, version, copyright or comment label.
    QString RetornaNome();
    QString RetornaVersao();
    QString RetornaCopyright();
    QString RetornaComentario();

private:
    bool FInfoAutomatica = false;
    QString FNomeSoftware;
    QString FVersao;
    QString FCopyright;
    QString FComentario;
    QString Ftelefone;
    QString Femail;
    QString FURL;
};

} // namespace ySobre
