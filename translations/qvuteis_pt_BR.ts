<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>QvDateEdit</name>
    <message>
        <source>Opens the calendar</source>
        <translation>Abre o calendário</translation>
    </message>
    <message>
        <source>Previous month (Page Up)</source>
        <translation>Mês anterior (Page Up)</translation>
    </message>
    <message>
        <source>Next month (Page Down)</source>
        <translation>Próximo mês (Page Down)</translation>
    </message>
</context>
<context>
    <name>QvDesignerPlugin</name>
    <message>
        <source>CPF or CNPJ number</source>
        <translation>Número de CPF ou CNPJ</translation>
    </message>
    <message>
        <source>An edit for a CPF or CNPJ number with its mask; tells whether the check digits are right.</source>
        <translation>Campo para um número de CPF ou CNPJ com a sua máscara; diz se os dígitos verificadores estão certos.</translation>
    </message>
    <message>
        <source>Date (dd/mm/yyyy) with a calendar</source>
        <translation>Data (dd/mm/aaaa) com calendário</translation>
    </message>
    <message>
        <source>A date edit with the dd/mm/yyyy mask, completion of a partly typed date and a calendar on its button.</source>
        <translation>Campo de data com a máscara dd/mm/aaaa, que completa uma data digitada em parte e abre um calendário no seu botão.</translation>
    </message>
    <message>
        <source>Edit with a button</source>
        <translation>Campo com botão</translation>
    </message>
    <message>
        <source>A line edit with a button inside its right edge; a click emits buttonClicked().</source>
        <translation>Campo de texto com um botão na sua borda direita; um clique emite buttonClicked().</translation>
    </message>
    <message>
        <source>State registration (inscrição estadual)</source>
        <translation>Inscrição estadual</translation>
    </message>
    <message>
        <source>An edit for a state registration number with the mask of the state set in its state property.</source>
        <translation>Campo para o número de inscrição estadual com a máscara do estado dado na propriedade state.</translation>
    </message>
    <message>
        <source>Check box drawn with pictures</source>
        <translation>Caixa de seleção com figuras</translation>
    </message>
    <message>
        <source>A check box that shows the library&apos;s pictures for checked, unchecked and partially checked.</source>
        <translation>Caixa de seleção que mostra as figuras da biblioteca para marcada, desmarcada e parcialmente marcada.</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Opção</translation>
    </message>
</context>
<context>
    <name>qvutil</name>
    <message>
        <source>usage: qvutil convert --to-oem|--to-ansi [--lossy] IN OUT</source>
        <translation>uso: qvutil convert --to-oem|--to-ansi [--lossy] ENTRADA SAIDA</translation>
    </message>
    <message>
        <source>convert works on files, not on the standard input or output</source>
        <translation>convert trabalha com arquivos, não com a entrada ou a saída padrão</translation>
    </message>
    <message>
        <source>%1 and %2 are the same file; write the result to another file</source>
        <translation>%1 e %2 são o mesmo arquivo; grave o resultado em outro arquivo</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>não foi possível ler %1: %2</translation>
    </message>
    <message>
        <source>%1: byte %2 hex at offset %3 (U+%4) has no equivalent in code page %5; nothing written (--lossy writes &apos;?&apos; instead)</source>
        <translation>%1: o byte %2 hex na posição %3 (U+%4) não tem equivalente na página de código %5; nada foi gravado (--lossy grava &apos;?&apos; no lugar)</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>não foi possível gravar %1: %2</translation>
    </message>
    <message>
        <source>%1 byte(s) without equivalent written as &apos;?&apos;</source>
        <translation>%1 byte(s) sem equivalente gravado(s) como &apos;?&apos;</translation>
    </message>
    <message>
        <source>--to-oem|--to-ansi [--lossy] IN OUT</source>
        <translation>--to-oem|--to-ansi [--lossy] ENTRADA SAIDA</translation>
    </message>
    <message>
        <source>converts a Windows-1252 file to code page 850 (--to-oem) or back (--to-ansi), byte for byte; OUT must be another file</source>
        <translation>converte um arquivo Windows-1252 para a página de código 850 (--to-oem) ou de volta (--to-ansi), byte a byte; SAIDA deve ser outro arquivo</translation>
    </message>
    <message>
        <source>usage: qvutil dbf fields TABLE [--no-index]
       qvutil dbf csv TABLE [--tag TAG | --no-index] [--deleted] [--no-header] [--separator C] [OUT]
       qvutil dbf check TABLE
       qvutil dbf repair TABLE</source>
        <translation>uso: qvutil dbf fields TABELA [--no-index]
     qvutil dbf csv TABELA [--tag TAG | --no-index] [--deleted] [--no-header] [--separator C] [SAIDA]
     qvutil dbf check TABELA
     qvutil dbf repair TABELA</translation>
    </message>
    <message>
        <source> (the index may be damaged: --no-index reads the records in file order without it)</source>
        <translation> (o índice pode estar danificado: --no-index lê os registros na ordem do arquivo, sem ele)</translation>
    </message>
    <message>
        <source>--tag needs the index; --no-index writes the records in file order</source>
        <translation>--tag precisa do índice; --no-index grava os registros na ordem do arquivo</translation>
    </message>
    <message>
        <source>fields TABLE [--no-index] | csv TABLE [--tag TAG | --no-index] [--deleted] [--no-header] [--separator C] [OUT] | check TABLE | repair TABLE</source>
        <translation>fields TABELA [--no-index] | csv TABELA [--tag TAG | --no-index] [--deleted] [--no-header] [--separator C] [SAIDA] | check TABELA | repair TABELA</translation>
    </message>
    <message>
        <source>lists a DBF table&apos;s fields and tags, dumps its records as CSV in a tag&apos;s order (--no-index reads a table whose index is damaged, in file order), or checks its tags and records against each other and repairs them</source>
        <translation>lista os campos e as tags de uma tabela DBF, grava os seus registros em CSV na ordem de uma tag (--no-index lê uma tabela de índice danificado, na ordem do arquivo), ou confere as tags com os registros e os repara</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>linha %1: %2</translation>
    </message>
    <message>
        <source>usage: qvutil validate cpf|cnpj [--alnum]|pis|cei|ie UF [FILE]</source>
        <translation>uso: qvutil validate cpf|cnpj [--alnum]|pis|cei|ie UF [ARQUIVO]</translation>
    </message>
    <message>
        <source>ie needs the state&apos;s two letters (SP, RJ ...)</source>
        <translation>ie precisa das duas letras do estado (SP, RJ ...)</translation>
    </message>
    <message>
        <source>not one %1 number (%2 digits, or %3)</source>
        <translation>não é um número de %1 (%2 dígitos, ou %3)</translation>
    </message>
    <message>
        <source>not a state registration</source>
        <translation>não é uma inscrição estadual</translation>
    </message>
    <message>
        <source>cannot write the standard output</source>
        <translation>não foi possível gravar na saída padrão</translation>
    </message>
    <message>
        <source>usage: qvutil punctuate [FILE]</source>
        <translation>uso: qvutil punctuate [ARQUIVO]</translation>
    </message>
    <message>
        <source>neither a CPF (11 digits) nor a CNPJ (14 digits): </source>
        <translation>nem CPF (11 dígitos) nem CNPJ (14 dígitos): </translation>
    </message>
    <message>
        <source>cpf|cnpj [--alnum]|pis|cei|ie UF [FILE]</source>
        <translation>cpf|cnpj [--alnum]|pis|cei|ie UF [ARQUIVO]</translation>
    </message>
    <message>
        <source>checks one number per line (FILE or standard input): a line holds exactly one number, bare or with its punctuation, and blanks around it; prints each line with OK or ERRO; exit code 0 when all are valid, 1 otherwise. cnpj --alnum also takes the alphanumeric CNPJ; ie UF checks state registrations of state UF</source>
        <translation>confere um número por linha (ARQUIVO ou entrada padrão): cada linha tem um só número, sem ou com a sua pontuação, e brancos em volta; escreve cada linha com OK ou ERRO; código de saída 0 quando todos são válidos, 1 do contrário. cnpj --alnum aceita também o CNPJ alfanumérico; ie UF confere inscrições estaduais do estado UF</translation>
    </message>
    <message>
        <source>[FILE]</source>
        <translation>[ARQUIVO]</translation>
    </message>
    <message>
        <source>prints each CPF (11 digits) or CNPJ (14 digits) with its punctuation; any other line gives an empty line, a message and exit code 1</source>
        <translation>escreve cada CPF (11 dígitos) ou CNPJ (14 dígitos) com a sua pontuação; qualquer outra linha dá uma linha vazia, uma mensagem e código de saída 1</translation>
    </message>
    <message>
        <source>usage: qvutil COMMAND [ARGS]</source>
        <translation>uso: qvutil COMANDO [ARGUMENTOS]</translation>
    </message>
    <message>
        <source>commands:</source>
        <translation>comandos:</translation>
    </message>
    <message>
        <source>shows this text</source>
        <translation>mostra este texto</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>comando desconhecido &apos;%1&apos;</translation>
    </message>
    <message>
        <source>usage: qvutil migrate TABLE HOST[/PORT]:DATABASE [--table NAME] [--key FIELD[;FIELD]] [--replace]
                      [--user NAME] [--batch ROWS]
The password comes from QVUTEIS_FB_PASSWORD (or ISC_PASSWORD, or the password file of the
server that QVUTEIS_FB_ROOT names); it is never taken from the command line.</source>
        <translation>uso: qvutil migrate TABELA SERVIDOR[/PORTA]:BANCO [--table NOME] [--key CAMPO[;CAMPO]] [--replace]
                    [--user NOME] [--batch LINHAS]
A senha vem de QVUTEIS_FB_PASSWORD (ou ISC_PASSWORD, ou do arquivo de senha do servidor
que QVUTEIS_FB_ROOT indica); nunca é lida da linha de comando.</translation>
    </message>
    <message>
        <source>--batch needs a number of rows above 0</source>
        <translation>--batch precisa de um número de linhas maior que 0</translation>
    </message>
    <message>
        <source>a password on the command line is visible to every user of the machine: set QVUTEIS_FB_PASSWORD instead</source>
        <translation>uma senha na linha de comando fica visível a todos os usuários da máquina: use QVUTEIS_FB_PASSWORD</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opção desconhecida %1</translation>
    </message>
    <message>
        <source>%1: %2 rows copied, %3 on the server</source>
        <translation>%1: %2 linhas copiadas, %3 no servidor</translation>
    </message>
    <message>
        <source> (%1 deleted records left out)</source>
        <translation> (%1 registros excluídos deixados de fora)</translation>
    </message>
    <message>
        <source>index %1</source>
        <translation>índice %1</translation>
    </message>
    <message>
        <source>note %1</source>
        <translation>nota %1</translation>
    </message>
    <message>
        <source>tag not migrated: %1</source>
        <translation>tag não migrada: %1</translation>
    </message>
    <message>
        <source>TABLE HOST[/PORT]:DATABASE [--table NAME] [--key FIELDS] [--replace]</source>
        <translation>TABELA SERVIDOR[/PORTA]:BANCO [--table NOME] [--key CAMPOS] [--replace]</translation>
    </message>
    <message>
        <source>copies a DBF table with its memo and index tags into a Firebird database</source>
        <translation>copia uma tabela DBF, com o seu memo e as tags do índice, para um banco Firebird</translation>
    </message>
</context>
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
