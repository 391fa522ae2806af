<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>rtl</name>
    <message>
        <source>Code page %1 is not available</source>
        <translation>A página de código %1 não está disponível</translation>
    </message>
    <message>
        <source>Invalid argument to date encode</source>
        <translation>Argumento inválido para compor uma data</translation>
    </message>
    <message>
        <source>Invalid argument to time encode</source>
        <translation>Argumento inválido para compor uma hora</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date</source>
        <translation>&apos;%1&apos; não é uma data válida</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid time</source>
        <translation>&apos;%1&apos; não é uma hora válida</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>&apos;%1&apos; não é uma data e hora válida</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>&apos;%1&apos; não é um número válido</translation>
    </message>
    <message>
        <source>%1 is not a valid currency value</source>
        <translation>%1 não é um valor monetário válido</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; não é um número inteiro válido</translation>
    </message>
</context>
<context>
    <name>vcl</name>
    <message>
        <source>Cannot focus a disabled or invisible window</source>
        <translation>Não é possível dar o foco a uma janela desabilitada ou invisível</translation>
    </message>
    <message>
        <source>Invalid input value.  Use escape key to abandon changes</source>
        <translation>Valor de entrada inválido. Use a tecla Esc para abandonar as alterações</translation>
    </message>
</context>
</TS>
