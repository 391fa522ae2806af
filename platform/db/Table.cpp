/*
 * Presents one table as a dataset, either an xBase DBF file opened through XbaseTable with an
 * optional CDX tag for ordering, or a table on a database server through sql::TServerTable. Almost
 * every method first checks d->server and hands the call to the server table; the DBF path instead
 * works on TTablePrivate's raw record buffers. Navigation loads records into `current` and skips
 * those hidden by the deleted mark or the filter. Editing locks a record, copies it into `before`
 * and `edit`, and on Post writes queued memos and then the record. Set-key mode fills a
 * record-shaped key buffer from which searchKey builds an index key for the lookups.
 */
#include "Table.h"

#include "CodePages.h"
#include "Database.h"
#include "XbaseValues_p.h"
#include "sql/ServerTable_p.h"
#include "xbase/FieldCodec.h"
#include "xbase/XbaseTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace db {

using namespace xbase;

// Entries a tag walk looks ahead to prefetch records.
constexpr int kPrefetchAhead = 6;

// Per-table state shared by all TTable methods. `recno` 0 means no current record, and a DBF table
// keeps `current` holding the bytes of record `recno`. InternalOpen sets either `table` or
// `server`, and InternalClose clears both.
class TTablePrivate {
public:
    explicit TTablePrivate(TTable *table) : q(table) {}

    // Back-pointer used to read the dataset's State, ShowDeleted, Filtered and ReadOnly settings.
    TTable *q;
    std::unique_ptr<XbaseTable> table;
    std::unique_ptr<sql::TServerTable> server; // a table on a database server
    QPointer<TDatabase> database;
    // Non-owning pointer to the selected tag inside `table`'s index; null means natural (record
    // number) order, and then `cursor` is null too.
    CdxTag *tag = nullptr;
    std::unique_ptr<CdxCursor> cursor;
    std::vector<int> fieldIndex; // dataset field number - 1 -> DBF field
    // Raw bytes of the positioned record, sized to RecordLength at open; the first byte is the
    // deleted mark.
    std::vector<uint8_t> current;
    // One-based number of the record in `current`, or 0 when the dataset has no record.
    uint32_t recno = 0;
    // Working copy during dsEdit and dsInsert; `before` holds the record as read under the lock
    // and is passed to Update as the old image.
    std::vector<uint8_t> edit;
    std::vector<uint8_t> before;
    // Record-shaped buffer filled through the fields in dsSetKey; searchKey turns it into an index
    // key.
    std::vector<uint8_t> keyBuffer;
    std::map<int, QByteArray> pendingMemo; // DBF field -> bytes to store
    // Record locked by InternalEdit or InternalDelete, or 0 when nothing is locked.
    uint32_t lockedRecno = 0;
    // Position before an insert, so InternalCancel can return to it.
    uint32_t savedRecno = 0;
    QByteArray savedKey;
    // Compiled Filter expression; a default (invalid) Expression means no expression filter
    // applies.
    Expression filter;

    // Chooses the server-side buffer in the same way active() chooses a DBF buffer.
    sql::TServerTable::Buffer serverBuffer() const
    {
        switch (q->State()) {
        case dsEdit: case dsInsert: return sql::TServerTable::Buffer::Edit;
        case dsSetKey: return sql::TServerTable::Buffer::Key;
        default: return sql::TServerTable::Buffer::Current;
        }
    }
    // Server tables only honour ReadOnly here; DBF tables check writability through
    // XbaseTable::CheckWritable.
    void checkServerWritable() const
    {
        if (q->ReadOnly())
            throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    }

    DbfFile &dbf() { return table->Dbf(); }
    const DbfFile &dbf() const { return table->Dbf(); }

    // Buffer that field reads use: the edit copy in edit or insert, the key buffer in set-key,
    // otherwise the current record, or null when there is none so reads yield null.
    const uint8_t *active() const
    {
        switch (q->State()) {
        case dsEdit: case dsInsert: return edit.data();
        case dsSetKey: return keyBuffer.data();
        default: return recno ? current.data() : nullptr;
        }
    }
    // Null outside edit, insert and set-key, which makes SetFieldData refuse the write.
    uint8_t *writable()
    {
        switch (q->State()) {
        case dsEdit: case dsInsert: return edit.data();
        case dsSetKey: return keyBuffer.data();
        default: return nullptr;
        }
    }

    // Reads record r into `current`. A zero or out-of-range number leaves `current` and `recno`
    // untouched and returns false. The header count is re-read only when r lies past the cached
    // count, so records appended by others are still found. Example: the cached count is 10, r is
    // 11 and the refresh reports 12, so record 11 is read.
    bool load(uint32_t r, DbfFile::Read how)
    {
        if (r < 1)
            return false;
        if (r > dbf().RecordCount() && r > dbf().RefreshRecordCount())
            return false;
        dbf().ReadRecord(r, current.data(), how);
        recno = r;
        return true;
    }

    // A record is hidden when its first byte is the deleted mark '*' and ShowDeleted is off. While
    // Filtered is on, it is also hidden unless both the compiled filter expression and
    // PassesFilter accept it.
    bool visible()
    {
        if (!q->ShowDeleted() && current[0] == '*')
            return false;
        if (q->Filtered()) {
            if (filter.IsValid() && !filter.IsTrue(current.data(), recno))
                return false;
            if (!q->PassesFilter())
                return false;
        }
        return true;
    }

    // Natural order: the first visible record from `from` going `dir`.
    bool scanNatural(uint32_t from, int dir)
    {
        // The count is refreshed only when the walk passes it, so a forward scan also reaches
        // records appended meanwhile.
        uint32_t count = dbf().RecordCount();
        // A signed 64-bit counter lets a backward walk end at 0 instead of wrapping; a start of 0
        // runs no iterations.
        for (int64_t r = from; r >= 1; r += dir) {
            if (r > count) {
                count = dbf().RefreshRecordCount();
                if (r > count)
                    break;
            }
            if (load(uint32_t(r), DbfFile::Read::Scan) && visible())
                return true;
        }
        return false;
    }

    // Tag order: from the cursor's entry onward, the first visible record.
    bool settleTag(bool forward)
    {
        // On failure `current` may hold the last hidden record read, so callers either restore the
        // old position or clear recno.
        while (cursor->Valid()) {
            // Records come in key order, scattered over the file: fetch a
            // few entries ahead so the cached bytes are near when needed.
            dbf().Prefetch(cursor->RecnoAhead(kPrefetchAhead, forward));
            if (load(cursor->Recno(), DbfFile::Read::Walk) && visible())
                return true;
            if (!(forward ? cursor->Next() : cursor->Prior()))
                break;
        }
        return false;
    }

    // Puts the position back on record r and the cursor on entry (key, r); r 0 means no record,
    // with the cursor invalidated.
    void restore(uint32_t r, const QByteArray &key)
    {
        if (r == 0) {
            recno = 0;
            if (cursor)
                cursor->Invalidate();
            return;
        }
        load(r, DbfFile::Read::Fresh);
        if (cursor)
            cursor->GoTo(key, r);
    }

    // Moves the cursor to the index entry of the current record by computing its key from the
    // record bytes. Returns false without a tag or a record, or when the tag yields no key for the
    // record; in that case the cursor is re-sought with an empty key.
    bool positionCursorOnCurrent()
    {
        if (!tag || !recno)
            return false;
        QByteArray key;
        if (!tag->KeyOfRecord(current.data(), recno, key)) {
            cursor->Seek(QByteArray());
            return false;
        }
        return cursor->GoTo(key, recno);
    }

    // Clears the tag before the lookup, so a blank name gives natural order and an unknown name
    // throws with no tag selected.
    void selectTag(const QString &name)
    {
        tag = nullptr;
        cursor.reset();
        if (name.trimmed().isEmpty())
            return;
        CdxTag *t = table ? table->FindTag(name) : nullptr;
        if (!t)
            throw EDatabaseError(QStringLiteral("Index '%1' not found in %2").arg(name, table ? table->Path() : q->FileName()));
        tag = t;
        cursor = std::make_unique<CdxCursor>(*t);
    }

    // Needs `table`, so InternalClose calls it before resetting the table.
    void unlock()
    {
        if (lockedRecno) {
            table->UnlockRecord(lockedRecno);
            lockedRecno = 0;
        }
    }

    // Writes each queued memo to the memo file and stores its block number in the given record; a
    // returned block 0 makes the field null instead. Empties the queue afterwards.
    void storeMemos(std::vector<uint8_t> &rec)
    {
        FieldCodec codec(dbf());
        for (auto &[field, bytes] : pendingMemo) {
            const DbfField &f = dbf().Fields()[size_t(field)];
            const uint32_t block = table->WriteMemo(bytes, f.Type == 'M');
            if (block == 0)
                codec.SetNull(field, rec.data());
            else
                codec.SetMemoBlock(field, rec.data(), block);
        }
        pendingMemo.clear();
    }

    // Refuses tags whose key expression cannot be evaluated, then builds a key of the tag's length
    // from a record buffer, passing record number 0.
    QByteArray searchKey(const uint8_t *rec)
    {
        if (!tag->Maintainable())
            throw EDatabaseError(QStringLiteral("Index %1 cannot be searched: %2").arg(tag->Name(), tag->CompileError()));
        return tag->KeyExpr().Key(rec, 0, tag->KeyLength());
    }
};

namespace {

// Only a ".DB" suffix matches, in any case; ".DBF" does not.
bool isParadoxName(const QString &path) { return QFileInfo(path).suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0; }

} // namespace

// ---------------------------------------------------------------------------

TTable::TTable(classes::TComponent *owner) : TDataSet(owner), d(new TTablePrivate(this)) {}

// MarkDestroying comes before Close, and any exception from Close is swallowed because a
// destructor must not throw.
TTable::~TTable()
{
    MarkDestroying();
    try {
        Close();
    } catch (...) {
    }
}

// Guards the properties that describe the file; they can change only while the table is closed.
void TTable::CheckClosed(const char *what) const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot change %1 of an open table").arg(QLatin1String(what)));
}

// Setting the same name again is allowed even on an open table, since the equality test comes
// before CheckClosed.
void TTable::SetDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    CheckClosed("DatabaseName");
    m_databaseName = name;
}

void TTable::SetTableName(const QString &name)
{
    if (name == m_tableName)
        return;
    CheckClosed("TableName");
    m_tableName = name;
}

// There is no equality test here, so even assigning the current type to an open table throws.
void TTable::SetTableType(TTableType type)
{
    CheckClosed("TableType");
    m_tableType = type;
}

void TTable::SetTableLevel(int level)
{
    CheckClosed("TableLevel");
    m_tableLevel = level;
}

void TTable::SetExclusive(bool v)
{
    CheckClosed("Exclusive");
    m_exclusive = v;
}

void TTable::SetReadOnly(bool v)
{
    CheckClosed("ReadOnly");
    m_readOnly = v;
}

// Allowed while open; the dataset moves to the first record because the current one may now be
// hidden.
void TTable::SetShowDeleted(bool v)
{
    if (v == m_showDeleted)
        return;
    m_showDeleted = v;
    if (Active())
        First();
}

// On an open DBF table the expression is compiled at once, so a bad or non-logical expression
// throws and keeps both the old compiled filter and the old Filter text. An empty expression gives
// an invalid Expression, meaning no expression filter. Server tables refuse non-empty expressions.
// On a closed table the text is only stored and is compiled by InternalOpen.
void TTable::SetFilter(const QString &expression)
{
    if (Active() && d->server && !expression.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Filter expressions are not available on a server table (use OnFilterRecord)"));
    if (Active() && d->table) {
        Expression e;
        if (!expression.trimmed().isEmpty())
            e = Expression::Compile(expression, d->dbf());
        if (e.IsValid() && e.Type() != XValue::Logical)
            throw EDatabaseError(QStringLiteral("Filter '%1' is not a logical expression").arg(expression));
        d->filter = std::move(e);
        m_filter = expression;
        // Repositions only while Filtered is on, since the expression has no effect otherwise.
        if (Filtered())
            First();
        return;
    }
    m_filter = expression;
}

// Resolves TableName against the database directory unless it is absolute. A name with an
// extension is looked up case-insensitively and returned as written if no file matches. Without an
// extension, each candidate extension is tried in order, and if none exists the first is appended.
// Example: "cust" with ttDefault and only CUST.DBF present returns that file; with neither file
// present it returns ".../cust.DB".
QString TTable::FileName() const
{
    const QString dir = ResolveDatabaseDirectory(m_databaseName);
    QString name = MapPath(m_tableName.trimmed());
    // A blank TableName yields an empty path, which Exists and CreateTable treat as no table.
    if (name.isEmpty())
        return QString();
    QString path = QFileInfo(name).isAbsolute() ? name : QDir(dir).filePath(name);
    const QFileInfo fi(path);
    if (!fi.suffix().isEmpty()) {
        const QString found = FindFileNoCase(fi.absolutePath(), fi.fileName());
        return found.isEmpty() ? path : found;
    }
    // No extension: the type's, or whichever table file exists.
    QStringList exts;
    switch (m_tableType) {
    case ttFoxPro: case ttDBase: exts << QStringLiteral(".DBF"); break;
    case ttParadox: exts << QStringLiteral(".DB"); break;
    default: exts << QStringLiteral(".DB") << QStringLiteral(".DBF"); break;
    }
    for (const QString &e : exts) {
        const QString found = FindFileNoCase(fi.absolutePath(), fi.fileName() + e);
        if (!found.isEmpty())
            return found;
    }
    return path + exts.first();
}

bool TTable::Exists() const
{
    const QString f = FileName();
    return !f.isEmpty() && QFileInfo(f).isFile();
}

TDatabase *TTable::Database() const { return d->database; }

// A DBF table also needs an empty WriteBlocker from the engine, besides being open and not
// read-only.
bool TTable::CanModify() const
{
    if (d->server)
        return Active() && !m_readOnly;
    return Active() && !m_readOnly && d->table && d->table->WriteBlocker().isEmpty();
}

namespace {
// Operations on table files make no sense on a server database: refused
// rather than done on a file of the current folder.
void checkNotServer(const QString &databaseName, const char *what)
{
    // The database pointer stays null unless ResolveDatabaseDirectory supplies one, and only such
    // a database can be a server.
    TDatabase *database = nullptr;
    ResolveDatabaseDirectory(databaseName, &database);
    if (database && database->IsServer())
        throw EDatabaseError(QStringLiteral("%1 is not available on a server database (use TQuery or qvutil migrate)")
                                 .arg(QLatin1String(what)));
}
} // namespace

// Reads the structure of a closed table straight from its file, opened read-only and not
// exclusive, to fill FieldDefs and the index definitions. Each tag becomes an expression index
// whose Fields text is the key expression. An open table keeps the definitions read at open.
void TTable::UpdateDefs()
{
    if (Active())
        return;
    checkNotServer(m_databaseName, "Reading the structure of a closed table");
    const QString path = FileName();
    if (isParadoxName(path))
        throw EDatabaseError(QStringLiteral("Paradox tables cannot be read by this data layer: %1").arg(path));
    XbaseTable t(path, XbaseTable::Options{true, false});
    // The field mapping is not needed here and is discarded.
    std::vector<int> indexes;
    DbfFieldDefs(t.Dbf(), FieldDefs(), indexes);
    m_indexDefs.clear();
    if (t.Index()) {
        for (int i = 0; i < t.Index()->TagCount(); ++i) {
            CdxTag *tag = t.Index()->Tag(i);
            TIndexDef def;
            def.Name = tag->Name();
            def.Fields = tag->KeyExpression();
            def.Expression = tag->KeyExpression();
            def.Filter = tag->ForExpression();
            def.Options = ixExpression;
            if (tag->Unique())
                def.Options |= ixUnique;
            if (tag->Descending())
                def.Options |= ixDescending;
            m_indexDefs.append(def);
        }
    }
}

// An open table asks its live table or server; a closed one reads the definitions from the file
// first.
QStringList TTable::GetIndexNames()
{
    if (Active() && d->server)
        return d->server->IndexNames();
    if (Active())
        return d->table->TagNames();
    UpdateDefs();
    QStringList names;
    for (const TIndexDef &i : m_indexDefs)
        names << i.Name;
    return names;
}

// Opens the TDatabase if needed and hands server databases to openOnServer. For a DBF file it
// refuses Paradox names and missing files, then builds field and index definitions, selects the
// order and compiles the filter. Any failure after the table is created drops tag, cursor and
// table again before rethrowing.
void TTable::InternalOpen()
{
    if (m_tableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Missing TableName property"));
    TDatabase *database = nullptr;
    ResolveDatabaseDirectory(m_databaseName, &database);
    if (database && !database->Connected())
        database->Open();
    if (database && database->IsServer()) {
        openOnServer(database);
        return;
    }
    const QString path = FileName();
    if (isParadoxName(path) || m_tableType == ttParadox)
        throw EDatabaseError(QStringLiteral("Paradox tables cannot be opened by this data layer: %1").arg(path));
    if (!QFileInfo(path).isFile())
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(path));
    // Options are (read-only, exclusive), in the same order as UpdateDefs uses.
    auto table = std::make_unique<XbaseTable>(path, XbaseTable::Options{m_readOnly, m_exclusive});
    d->table = std::move(table);
    try {
        const DbfFile &dbf = d->dbf();
        DbfFieldDefs(dbf, FieldDefs(), d->fieldIndex);
        m_indexDefs.clear();
        for (const QString &n : d->table->TagNames()) {
            CdxTag *tag = d->table->FindTag(n);
            TIndexDef def;
            def.Name = tag->Name();
            def.Fields = tag->KeyExpression();
            def.Expression = tag->KeyExpression();
            def.Filter = tag->ForExpression();
            def.Options = ixExpression;
            if (tag->Unique())
                def.Options |= ixUnique;
            if (tag->Descending())
                def.Options |= ixDescending;
            m_indexDefs.append(def);
        }
        // No record is loaded yet; recno 0 marks that until the first navigation.
        d->current.assign(size_t(dbf.RecordLength()), ' ');
        d->recno = 0;
        // IndexName takes precedence over IndexFieldNames.
        if (!m_indexName.isEmpty())
            d->selectTag(m_indexName);
        else if (!m_indexFieldNames.isEmpty())
            SetIndexFieldNames(m_indexFieldNames);
        // Cleared first so a filter compiled for an earlier file cannot carry over.
        d->filter = Expression();
        if (!m_filter.trimmed().isEmpty()) {
            d->filter = Expression::Compile(m_filter, dbf);
            if (d->filter.Type() != XValue::Logical)
                throw EDatabaseError(QStringLiteral("Filter '%1' is not a logical expression").arg(m_filter));
        }
    } catch (...) {
        d->tag = nullptr;
        d->cursor.reset();
        d->table.reset();
        throw;
    }
    // The database is attached only after a successful open, so a failed open never registers the
    // dataset.
    d->database = database;
    if (database)
        database->AttachDataSet(this);
}

// Server tables have no expression filters; row filtering goes through the Accept callback, which
// lets every row through unless Filtered is on, and then asks PassesFilter. Index definitions list
// the expression, or else the columns joined by ';', the separator SetIndexFieldNames splits on.
void TTable::openOnServer(TDatabase *database)
{
    if (!m_filter.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Filter expressions are not available on a server table (use OnFilterRecord)"));
    auto server = std::make_unique<sql::TServerTable>(*database->ServerConnection(), m_tableName);
    server->Accept = [this] { return !Filtered() || PassesFilter(); };
    FieldDefs() = server->FieldDefs();
    m_indexDefs.clear();
    for (const QString &n : server->IndexNames()) {
        const sql::TServerIndex *ix = server->Info().FindIndex(n);
        TIndexDef def;
        def.Name = n;
        def.Fields = ix->expression.isEmpty() ? ix->columns.join(QLatin1Char(';')) : ix->expression;
        def.Expression = ix->expression;
        if (!ix->expression.isEmpty())
            def.Options |= ixExpression;
        if (ix->unique)
            def.Options |= ixUnique;
        if (ix->descending)
            def.Options |= ixDescending;
        m_indexDefs.append(def);
    }
    if (!m_indexName.isEmpty())
        server->SelectIndex(m_indexName);
    else if (!m_indexFieldNames.isEmpty())
        server->SelectIndex(server->IndexOfFields(m_indexFieldNames));
    // Stored only after index selection succeeded, so a throw above leaves no server table
    // attached.
    d->server = std::move(server);
    d->database = database;
    database->AttachDataSet(this);
}

// Queued memos of an unposted edit are dropped; the lock is released before the table that owns it
// is destroyed.
void TTable::InternalClose()
{
    d->server.reset();
    d->unlock();
    d->pendingMemo.clear();
    d->cursor.reset();
    d->tag = nullptr;
    d->table.reset();
    d->recno = 0;
    if (d->database)
        d->database->DetachDataSet(this);
    d->database = nullptr;
}

// On a closed table the name is only stored. On an open one the dataset must be in browse mode and
// tries to stay on the same record in the new order. A non-empty name clears IndexFieldNames, and
// an empty name means natural order.
void TTable::SetIndexName(const QString &name)
{
    if (!Active()) {
        m_indexName = name;
        if (!name.isEmpty())
            m_indexFieldNames.clear();
        return;
    }
    CheckBrowseMode();
    if (d->server) {
        const QByteArray here = d->server->Bookmark();
        d->server->SelectIndex(name);
        m_indexName = name;
        if (!name.isEmpty())
            m_indexFieldNames.clear();
        if (here.isEmpty() || !d->server->GotoBookmark(here))
            ResetBounds(d->server->First());
        DataEvent(deDataSetChange);
        return;
    }
    d->selectTag(name);
    m_indexName = name;
    if (!name.isEmpty())
        m_indexFieldNames.clear();
    // Stay on the current record when the new order holds it.
    if (d->recno && d->tag) {
        // Stays put when the record has an entry in the new tag and is still visible; otherwise it
        // goes to the first record. With no current record nothing moves.
        if (!(d->positionCursorOnCurrent() && d->visible()))
            ResetBounds(InternalFirst());
    }
    DataEvent(deDataSetChange);
}

// Finds a tag for fields separated by ';'; an empty list selects natural order. First it looks for
// a tag whose key expression, uppercased with spaces removed, equals the names joined by '+':
// "name; city" becomes "NAME+CITY", which matches the key "name + city". Then it looks for a
// computable tag whose key uses exactly those fields in that order, compared case-insensitively.
// If neither pass finds a tag, it throws.
void TTable::SetIndexFieldNames(const QString &names)
{
    if (!Active()) {
        m_indexFieldNames = names;
        if (!names.isEmpty())
            m_indexName.clear();
        return;
    }
    const QStringList wanted = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (wanted.isEmpty()) {
        SetIndexName(QString());
        m_indexFieldNames.clear();
        return;
    }
    if (d->server) {
        SetIndexName(d->server->IndexOfFields(names));
        // Set after SetIndexName, which clears IndexFieldNames when given a name.
        m_indexFieldNames = names;
        return;
    }
    QString found;
    const QString plain = [&] {
        QStringList up;
        for (const QString &w : wanted)
            up << w.trimmed().toUpper();
        return up.join(QLatin1Char('+'));
    }();
    for (const QString &n : d->table->TagNames()) {
        CdxTag *t = d->table->FindTag(n);
        QString expr = t->KeyExpression().toUpper();
        expr.remove(QLatin1Char(' '));
        if (expr == plain) {
            found = n;
            break;
        }
    }
    if (found.isEmpty()) {
        for (const QString &n : d->table->TagNames()) {
            CdxTag *t = d->table->FindTag(n);
            if (!t->Maintainable())
                continue;
            const std::vector<int> fields = t->KeyExpr().Fields();
            if (int(fields.size()) != wanted.size())
                continue;
            bool same = true;
            for (int i = 0; i < wanted.size() && same; ++i)
                same = d->dbf().Fields()[size_t(fields[size_t(i)])].Name.compare(wanted[i].trimmed(), Qt::CaseInsensitive) == 0;
            if (same) {
                found = n;
                break;
            }
        }
    }
    if (found.isEmpty())
        throw EDatabaseError(QStringLiteral("No index for fields '%1'").arg(names));
    SetIndexName(found);
    m_indexFieldNames = names;
}

// The engine's writer state, the record count and the read cache are refreshed first, so the walk
// sees changes made by others. With a tag, the walk starts at its first entry; otherwise it scans
// from record 1 upwards. If nothing is visible, recno becomes 0.
bool TTable::InternalFirst()
{
    if (d->server)
        return d->server->First();
    d->table->UndoGoneWriters();
    d->dbf().RefreshRecordCount();
    d->dbf().InvalidateCache();
    if (d->tag)
        return d->cursor->First() && d->settleTag(true) ? true : (d->recno = 0, false);
    if (d->scanNatural(1, +1))
        return true;
    d->recno = 0;
    return false;
}

// Walks backward from the freshly refreshed count, or from the last tag entry.
bool TTable::InternalLast()
{
    if (d->server)
        return d->server->Last();
    d->table->UndoGoneWriters();
    const uint32_t count = d->dbf().RefreshRecordCount();
    d->dbf().InvalidateCache();
    if (d->tag)
        return d->cursor->Last() && d->settleTag(false) ? true : (d->recno = 0, false);
    if (d->scanNatural(count, -1))
        return true;
    d->recno = 0;
    return false;
}

// Without a current record there is nothing after it. If the cursor no longer sits on the current
// record, it is moved back there first. When no visible record follows, the saved record and
// cursor entry are restored, so the dataset stays on the last record.
bool TTable::InternalNext()
{
    if (d->server)
        return d->server->Next();
    if (!d->recno)
        return false;
    const uint32_t saved = d->recno;
    // Captured before moving, so restore can return the cursor to the same entry.
    const QByteArray key = d->cursor && d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    bool ok;
    if (d->tag) {
        if (!d->cursor->Valid() || d->cursor->Recno() != saved)
            d->positionCursorOnCurrent();
        ok = d->cursor->Valid() && d->cursor->Next() && d->settleTag(true);
    } else {
        ok = d->scanNatural(saved + 1, +1);
    }
    if (!ok)
        d->restore(saved, key);
    return ok;
}

bool TTable::InternalPrior()
{
    if (d->server)
        return d->server->Prior();
    if (!d->recno)
        return false;
    const uint32_t saved = d->recno;
    const QByteArray key = d->cursor && d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    bool ok;
    if (d->tag) {
        if (!d->cursor->Valid() || d->cursor->Recno() != saved)
            d->positionCursorOnCurrent();
        ok = d->cursor->Valid() && d->cursor->Prior() && d->settleTag(false);
    } else {
        // From record 1 there is nothing before it to scan.
        ok = saved > 1 && d->scanNatural(saved - 1, -1);
    }
    if (!ok)
        d->restore(saved, key);
    return ok;
}

bool TTable::InternalHasRecord() const
{
    if (d->server)
        return d->server->HasRecord();
    return d->table && d->recno != 0;
}

// Re-reads the current record from the file. If it is still visible, the position stays. If it has
// disappeared, tag order moves to the next visible entry, else to the last visible one, while
// natural order scans forward from r, else backward. Example: record 5 is now deleted and 6 to 10
// are hidden, so the backward scan lands on 4.
void TTable::InternalRefresh()
{
    if (d->server) {
        d->server->Refresh();
        return;
    }
    d->table->UndoGoneWriters();
    d->dbf().InvalidateCache();
    d->dbf().RefreshRecordCount();
    // With no record, a refresh is the same as going to the first record.
    if (!d->recno) {
        InternalFirst();
        return;
    }
    const uint32_t r = d->recno;
    d->load(r, DbfFile::Read::Fresh);
    if (d->visible()) {
        if (d->tag)
            d->positionCursorOnCurrent();
        return;
    }
    // The record went away: the next one in order, else the one before.
    if (d->tag) {
        d->positionCursorOnCurrent();
        if (d->settleTag(true) || (d->cursor->Last() && d->settleTag(false)))
            return;
    } else if (d->scanNatural(r, +1) || d->scanNatural(r, -1)) {
        return;
    }
    d->recno = 0;
}

// Prepares a blank record in the edit buffer and remembers the current position for
// InternalCancel.
void TTable::InternalInitRecord()
{
    if (d->server) {
        d->checkServerWritable();
        d->server->InitRecord();
        return;
    }
    d->table->CheckWritable();
    d->savedRecno = d->recno;
    d->savedKey = d->cursor && d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    d->edit.assign(size_t(d->dbf().RecordLength()), ' ');
    d->dbf().BlankRecord(d->edit.data());
    d->pendingMemo.clear();
}

// Locks the record with the dataset's lock settings and keeps the lock until Post, Cancel, Delete
// or Close. The record is re-read from the file under the lock, and a record deleted meanwhile is
// refused unless ShowDeleted is on. `current` also takes the fresh bytes, so browsing and editing
// see the same values.
void TTable::InternalEdit()
{
    if (d->server) {
        d->checkServerWritable();
        d->server->Edit();
        return;
    }
    d->table->CheckWritable();
    const uint32_t r = d->recno;
    if (!d->table->LockRecord(r, LockSettings().Record))
        throw EDatabaseError(QStringLiteral("Record locked by another user (record %1 of %2)").arg(r).arg(d->table->Path()));
    d->lockedRecno = r;
    try {
        // What another user wrote last is what we edit: read under the
        // lock, the record comes from the file.
        d->dbf().RefreshRecordCount();
        d->before.assign(size_t(d->dbf().RecordLength()), ' ');
        d->dbf().ReadRecord(r, d->before.data());
        if (!ShowDeleted() && d->before[0] == '*')
            throw EDatabaseError(QStringLiteral("Record/Key deleted (record %1 of %2)").arg(r).arg(d->table->Path()));
    } catch (...) {
        // Releases the lock on failure so that a refused edit leaves no record locked.
        d->unlock();
        throw;
    }
    d->current = d->before;
    d->edit = d->before;
    d->pendingMemo.clear();
}

// Memos are written first into a copy of the edit buffer. An edit then goes through Update, with
// `before` as the old image, and the lock is released; an insert is appended and the record number
// Append returns becomes current. The cursor is repositioned because the key may have changed.
void TTable::InternalPost()
{
    if (d->server) {
        d->server->Post(State() == dsInsert);
        return;
    }
    if (State() == dsEdit) {
        std::vector<uint8_t> rec = d->edit;
        d->storeMemos(rec);
        d->table->Update(d->lockedRecno, d->before.data(), rec.data());
        d->current = rec;
        d->recno = d->lockedRecno;
        d->unlock();
    } else if (State() == dsInsert) {
        std::vector<uint8_t> rec = d->edit;
        d->storeMemos(rec);
        const uint32_t r = d->table->Append(rec);
        d->current = rec;
        d->recno = r;
    }
    if (d->tag)
        d->positionCursorOnCurrent();
}

// Nothing has been written yet, so dropping the queued memos discards them. An edit releases the
// lock and shows the pre-edit bytes again; an insert returns to the position saved by
// InternalInitRecord.
void TTable::InternalCancel()
{
    if (d->server) {
        d->server->Cancel(State() == dsInsert);
        return;
    }
    d->pendingMemo.clear();
    if (State() == dsEdit) {
        d->unlock();
        d->current = d->before;
    } else if (State() == dsInsert) {
        d->restore(d->savedRecno, d->savedKey);
    }
}

// Deletion sets the deleted mark '*' in the first byte and writes it through Update. Afterwards
// the dataset moves to the next visible record in order, else the previous one in natural order or
// the last one in tag order, else none.
void TTable::InternalDelete()
{
    if (d->server) {
        d->checkServerWritable();
        d->server->Delete();
        return;
    }
    d->table->CheckWritable();
    const uint32_t r = d->recno;
    // A non-zero lockedRecno means InternalEdit already locked this record and read `before`, so
    // that copy is reused.
    if (!d->lockedRecno) {
        if (!d->table->LockRecord(r, LockSettings().Record))
            throw EDatabaseError(QStringLiteral("Record locked by another user (record %1 of %2)").arg(r).arg(d->table->Path()));
        d->lockedRecno = r;
        try {
            d->before.assign(size_t(d->dbf().RecordLength()), ' ');
            d->dbf().ReadRecord(r, d->before.data());
        } catch (...) {
            d->unlock();
            throw;
        }
    }
    try {
        if (d->before[0] == '*' && !ShowDeleted())
            throw EDatabaseError(QStringLiteral("Record/Key deleted (record %1 of %2)").arg(r).arg(d->table->Path()));
        std::vector<uint8_t> after = d->before;
        after[0] = '*';
        d->table->Update(r, d->before.data(), after.data());
        d->current = after;
    } catch (...) {
        d->unlock();
        throw;
    }
    d->unlock();
    d->pendingMemo.clear();
    // The next record in order, else the one before, else none.
    const QByteArray key = d->cursor && d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    if (d->tag) {
        d->cursor->GoTo(key, r);
        // Steps past the deleted record's own entry when GoTo landed on it.
        if (d->cursor->Valid() && d->cursor->Recno() == r)
            d->cursor->Next();
        if (d->cursor->Valid() && d->settleTag(true))
            return;
        if (d->cursor->Last() && d->settleTag(false))
            return;
    } else if (d->scanNatural(r + 1, +1) || (r > 1 && d->scanNatural(r - 1, -1))) {
        return;
    }
    d->recno = 0;
}

// Counts visible records by loading each one, so it reads the whole table. load overwrites
// `current`, so recno and the buffer are saved and put back. Tag order uses a separate cursor,
// which leaves the dataset's cursor alone.
int TTable::InternalRecordCount() const
{
    auto *p = d.get();
    if (p->server)
        return p->server->RecordCount();
    if (!p->table)
        return 0;
    // Counted on a copy of the position so the current record stays.
    const uint32_t savedRecno = p->recno;
    const std::vector<uint8_t> savedCurrent = p->current;
    int count = 0;
    if (p->tag) {
        CdxCursor c(*p->tag);
        for (bool ok = c.First(); ok; ok = c.Next()) {
            if (p->load(c.Recno(), DbfFile::Read::Fresh) && p->visible())
                ++count;
        }
    } else {
        const uint32_t n = p->dbf().RefreshRecordCount();
        for (uint32_t r = 1; r <= n; ++r)
            if (p->load(r, DbfFile::Read::Scan) && p->visible())
                ++count;
    }
    p->recno = savedRecno;
    p->current = savedCurrent;
    return count;
}

int TTable::InternalRecNo() const { return d->server ? d->server->RecNo() : int(d->recno); }

// A DBF bookmark is the record number as decimal text: record 42 gives "42". With no record the
// bookmark is empty.
QByteArray TTable::InternalBookmark() const
{
    if (d->server)
        return d->server->Bookmark();
    if (!d->recno)
        return QByteArray();
    return QByteArray::number(d->recno);
}

// Rejects text that is not a number and record 0. The target must exist, be visible and have an
// entry in the selected tag; otherwise the previous record and cursor entry are restored and false
// is returned.
bool TTable::InternalGotoBookmark(const QByteArray &bookmark)
{
    if (d->server)
        return d->server->GotoBookmark(bookmark);
    bool ok = false;
    const uint32_t r = bookmark.toUInt(&ok);
    if (!ok || r == 0)
        return false;
    const uint32_t saved = d->recno;
    const QByteArray key = d->cursor && d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    if (!d->load(r, DbfFile::Read::Fresh) || !d->visible()) {
        d->restore(saved, key);
        return false;
    }
    if (d->tag && !d->positionCursorOnCurrent()) {
        d->restore(saved, key);
        return false;
    }
    return true;
}

// Server fields are numbered from 0, hence fieldNo - 1. For a DBF table, an invalid field number
// or a missing buffer gives a null QVariant. A memo set during the current edit is answered from
// the queue: empty bytes read as null, and 'M' fields without flag bit 0x04 are decoded with the
// code page. Other values come from the record bytes.
QVariant TTable::GetFieldData(int fieldNo) const
{
    if (d->server)
        return d->server->Value(d->serverBuffer(), fieldNo - 1);
    const uint8_t *buf = d->active();
    if (!buf || fieldNo < 1 || fieldNo > int(d->fieldIndex.size()))
        return QVariant();
    const int i = d->fieldIndex[size_t(fieldNo - 1)];
    const DbfField &f = d->dbf().Fields()[size_t(i)];
    auto it = d->pendingMemo.find(i);
    if (f.IsMemo() && it != d->pendingMemo.end()) {
        const QByteArray &bytes = it->second;
        if (bytes.isEmpty())
            return QVariant();
        if (f.Type == 'M' && !(f.Flags & 0x04))
            return d->dbf().CodePage().Decode(bytes);
        return bytes;
    }
    return ReadDbfValue(*d->table, i, buf);
}

// Numeric read straight from the record bytes; returns false on a server table, with no buffer, or
// for an invalid field number.
bool TTable::GetFieldNumber(int fieldNo, double &value) const
{
    if (d->server)
        return false;
    const uint8_t *buf = d->active();
    if (!buf || fieldNo < 1 || fieldNo > int(d->fieldIndex.size()))
        return false;
    return ReadDbfNumber(d->dbf(), d->fieldIndex[size_t(fieldNo - 1)], buf, value);
}

// A queued memo is null exactly when its bytes are empty; otherwise the codec judges the stored
// bytes.
bool TTable::IsFieldDataNull(int fieldNo) const
{
    if (d->server) {
        const QVariant v = d->server->Value(d->serverBuffer(), fieldNo - 1);
        return !v.isValid() || v.isNull();
    }
    const uint8_t *buf = d->active();
    if (!buf || fieldNo < 1 || fieldNo > int(d->fieldIndex.size()))
        return true;
    const int i = d->fieldIndex[size_t(fieldNo - 1)];
    const DbfField &f = d->dbf().Fields()[size_t(i)];
    if (f.IsMemo()) {
        auto it = d->pendingMemo.find(i);
        if (it != d->pendingMemo.end())
            return it->second.isEmpty();
    }
    return FieldCodec(d->dbf()).IsNull(i, buf);
}

// Writes into the buffer of the current state. Memo values are only queued and reach the memo file
// on Post. A QByteArray is taken as is, 'M' text without flag bit 0x04 is encoded with the code
// page, and anything else goes through toLatin1. Null values are written as null. Types outside
// the switch throw.
void TTable::SetFieldData(int fieldNo, const QVariant &value)
{
    if (d->server) {
        if (State() != dsEdit && State() != dsInsert && State() != dsSetKey)
            throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
        d->server->SetValue(d->serverBuffer(), fieldNo - 1, value);
        return;
    }
    uint8_t *buf = d->writable();
    if (!buf || fieldNo < 1 || fieldNo > int(d->fieldIndex.size()))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    const int i = d->fieldIndex[size_t(fieldNo - 1)];
    const DbfField &f = d->dbf().Fields()[size_t(i)];
    FieldCodec codec(d->dbf());
    if (f.IsMemo()) {
        if (State() == dsSetKey)
            throw EDatabaseError(QStringLiteral("Memo field '%1' cannot be part of a key").arg(f.Name));
        QByteArray bytes;
        if (value.isValid() && !value.isNull()) {
            if (value.typeId() == QMetaType::QByteArray)
                bytes = value.toByteArray();
            else if (f.Type == 'M' && !(f.Flags & 0x04))
                bytes = FieldCodec::EncodeText(d->dbf().CodePage(), value.toString());
            else
                bytes = value.toString().toLatin1();
        }
        d->pendingMemo[i] = bytes;
        return;
    }
    if (!value.isValid() || value.isNull()) {
        codec.SetNull(i, buf);
        return;
    }
    switch (f.Type) {
    case 'C': codec.SetString(i, buf, value.toString()); break;
    case 'N': case 'F': case 'I': case 'B':
        codec.SetNumber(i, buf, value.toDouble());
        break;
    // Currency is stored as an integer count of ten-thousandths, rounded: 12.34567 becomes 123457.
    case 'Y': codec.SetCurrencyRaw(i, buf, std::llround(value.toDouble() * 10000.0)); break;
    // Date fields keep only the whole day: 45000.75 is stored as 45000, while 'T' keeps the
    // fraction.
    case 'D': codec.SetDateTime(i, buf, std::floor(value.toDouble())); break;
    case 'T': codec.SetDateTime(i, buf, value.toDouble()); break;
    case 'L': codec.SetLogical(i, buf, value.toBool()); break;
    default: throw EDatabaseError(QStringLiteral("Field '%1' cannot be written").arg(f.Name));
    }
}

// The key buffer is allocated blank only when its size differs from the record length, so EditKey
// keeps the last key for editing.
void TTable::InternalSetKeyState(bool entering)
{
    if (d->server)
        return;
    if (entering && d->keyBuffer.size() != size_t(d->dbf().RecordLength())) {
        d->keyBuffer.assign(size_t(d->dbf().RecordLength()), ' ');
        d->dbf().BlankRecord(d->keyBuffer.data());
    }
}

// Starts a fresh search key each time, unlike EditKey. An index must be selected.
void TTable::SetKey()
{
    CheckBrowseMode();
    if (d->server) {
        if (!d->server->CurrentIndex())
            throw EDatabaseError(QStringLiteral("No index is selected"));
        d->server->ClearKey();
        SetState(dsSetKey);
        DataEvent(deDataSetChange);
        return;
    }
    if (!d->tag)
        throw EDatabaseError(QStringLiteral("No index is selected"));
    d->keyBuffer.assign(size_t(d->dbf().RecordLength()), ' ');
    d->dbf().BlankRecord(d->keyBuffer.data());
    InternalSetKeyState(true);
    SetState(dsSetKey);
    DataEvent(deDataSetChange);
}

void TTable::EditKey()
{
    CheckBrowseMode();
    if (d->server) {
        if (!d->server->CurrentIndex())
            throw EDatabaseError(QStringLiteral("No index is selected"));
        SetState(dsSetKey);
        DataEvent(deDataSetChange);
        return;
    }
    if (!d->tag)
        throw EDatabaseError(QStringLiteral("No index is selected"));
    InternalSetKeyState(true);
    SetState(dsSetKey);
    DataEvent(deDataSetChange);
}

// The key is built before leaving set-key mode, so an uncomputable tag throws while the dataset is
// still in dsSetKey. The search looks for the first visible record whose key equals the search key
// exactly. On failure the old position is restored and no scroll events fire.
bool TTable::GotoKey()
{
    if (State() != dsSetKey)
        throw EDatabaseError(QStringLiteral("Dataset not in set-key mode"));
    if (d->server) {
        SetState(dsBrowse);
        return serverSearch(d->server->FindKey(d->server->KeyBufferValues(), false), false);
    }
    const QByteArray key = d->searchKey(d->keyBuffer.data());
    SetState(dsBrowse);
    const uint32_t saved = d->recno;
    // Read before Seek moves the cursor.
    const QByteArray savedKey = d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    bool found = false;
    if (d->cursor->Seek(key)) {
        // The first visible record with exactly that key.
        while (d->cursor->Valid() && d->cursor->Key() == key) {
            if (d->load(d->cursor->Recno(), DbfFile::Read::Fresh) && d->visible()) {
                found = true;
                break;
            }
            d->cursor->Next();
        }
    }
    if (!found) {
        d->restore(saved, savedKey);
        DataEvent(deDataSetChange);
        return false;
    }
    Fire(BeforeScroll);
    ResetBounds(true);
    Resync();
    Fire(AfterScroll);
    return true;
}

// Moves to the first visible record at or after the key. BeforeScroll and AfterScroll fire in both
// outcomes.
void TTable::GotoNearest()
{
    if (State() != dsSetKey)
        throw EDatabaseError(QStringLiteral("Dataset not in set-key mode"));
    if (d->server) {
        SetState(dsBrowse);
        serverSearch(d->server->FindKey(d->server->KeyBufferValues(), true), true);
        return;
    }
    const QByteArray key = d->searchKey(d->keyBuffer.data());
    SetState(dsBrowse);
    Fire(BeforeScroll);
    d->cursor->Seek(key);
    if (d->cursor->Valid() && d->settleTag(true)) {
        Resync();
    } else {
        // Nothing at or after the key: the last record, at the end.
        const bool has = InternalLast();
        SetBounds(!has, true);
        DataEvent(deDataSetChange);
    }
    Fire(AfterScroll);
}

// Fills the tag's key fields, in order, through the dataset fields in set-key mode, then runs
// GotoKey. Fewer values than key fields leave the rest blank, more throw, and key fields with no
// dataset field are skipped. A failure cancels set-key mode before rethrowing.
bool TTable::FindKey(const QVariantList &values)
{
    if (d->server) {
        CheckBrowseMode();
        return serverSearch(d->server->FindKey(values, false), false);
    }
    SetKey();
    try {
        const std::vector<int> fields = d->tag->KeyExpr().Fields();
        if (values.size() > int(fields.size()))
            throw EDatabaseError(QStringLiteral("Index %1 has %2 key fields, %3 values given")
                                     .arg(d->tag->Name())
                                     .arg(fields.size())
                                     .arg(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            const int dbfField = fields[size_t(i)];
            TField *f = nullptr;
            for (size_t k = 0; k < d->fieldIndex.size(); ++k)
                if (d->fieldIndex[k] == dbfField)
                    f = Fields(int(k));
            if (f)
                f->SetValue(values[i]);
        }
    } catch (...) {
        Cancel();
        throw;
    }
    return GotoKey();
}

// Unlike FindKey, values beyond the tag's key fields are ignored without an error.
void TTable::FindNearest(const QVariantList &values)
{
    if (d->server) {
        CheckBrowseMode();
        serverSearch(d->server->FindKey(values, true), true);
        return;
    }
    SetKey();
    try {
        const std::vector<int> fields = d->tag->KeyExpr().Fields();
        for (int i = 0; i < values.size() && i < int(fields.size()); ++i) {
            for (size_t k = 0; k < d->fieldIndex.size(); ++k)
                if (d->fieldIndex[k] == fields[size_t(i)])
                    Fields(int(k))->SetValue(values[i]);
        }
    } catch (...) {
        Cancel();
        throw;
    }
    GotoNearest();
}

// Builds the key straight from one value according to the tag's key kind: text is encoded with the
// code page, logicals become 'T' or 'F', and numbers become numeric keys. The search then accepts
// any entry whose key starts with those bytes, so "SMI" finds "SMITH". With soft on and no match,
// it moves to the first visible record at or after the key and returns false.
bool TTable::Seek(const QVariant &value, bool soft)
{
    CheckBrowseMode();
    if (d->server)
        return serverSearch(d->server->Seek(value, soft), soft);
    if (!d->tag)
        throw EDatabaseError(QStringLiteral("No index is selected"));
    QByteArray key;
    switch (d->tag->KeyKind()) {
    case 'C': key = d->dbf().CodePage().Encode(value.toString()); break;
    case 'L': key = QByteArray(1, value.toBool() ? 'T' : 'F'); break;
    default: {
        double v = value.toDouble();
        if (d->tag->KeyExpr().Type() == XValue::Date || d->tag->KeyExpr().Type() == XValue::DateTime)
            v = v == 0 ? 0 : v + kJulianOfDelphiZero;
        key = Expression::NumericKey(v);
        break;
    }
    }
    const uint32_t saved = d->recno;
    const QByteArray savedKey = d->cursor->Valid() ? d->cursor->Key() : QByteArray();
    Fire(BeforeScroll);
    const bool exact = d->cursor->Seek(key);
    bool found = false;
    if (exact) {
        const int n = int(key.size());
        while (d->cursor->Valid() && d->cursor->Key().left(n) == key) {
            if (d->load(d->cursor->Recno(), DbfFile::Read::Fresh) && d->visible()) {
                found = true;
                break;
            }
            d->cursor->Next();
        }
    }
    if (!found && soft && d->cursor->Valid() && d->settleTag(true)) {
        Resync();
        Fire(AfterScroll);
        return false;
    }
    if (!found) {
        d->restore(saved, savedKey);
        DataEvent(deDataSetChange);
        return false;
    }
    Resync();
    Fire(AfterScroll);
    return true;
}

// Shared tail of the server lookups. A hit, or a nearest search that left the server on a record,
// fires the scroll events and returns whether the match was exact. A failed nearest search goes to
// the last record.
bool TTable::serverSearch(bool found, bool nearest)
{
    if (found || (nearest && d->server->HasRecord())) {
        Fire(BeforeScroll);
        ResetBounds(true);
        Resync();
        Fire(AfterScroll);
        return found;
    }
    if (nearest) {
        // Nothing at or after the key: the last record, at the end.
        const bool has = d->server->Last();
        SetBounds(!has, true);
    }
    DataEvent(deDataSetChange);
    return false;
}

// Creates the file through the creator registered for the table type. The type defaults to dBase
// for a ".DBF" suffix and to Paradox otherwise. Example: "orders" with ttDefault and no file gets
// ".../orders.DB" from FileName and so becomes a Paradox table.
void TTable::CreateTable()
{
    CheckClosed("the structure");
    checkNotServer(m_databaseName, "CreateTable");
    TTableType type = m_tableType;
    QString path = FileName();
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("Missing TableName property"));
    QFileInfo fi(path);
    if (type == ttDefault)
        type = fi.suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0 ? ttDBase : ttParadox;
    // When the name has no extension or the file is missing, the path is rebuilt from TableName
    // with the resolved type's extension.
    if (fi.suffix().isEmpty() || !QFileInfo::exists(path)) {
        // A name without extension gets the type's.
        const QString name = MapPath(m_tableName.trimmed());
        if (QFileInfo(name).suffix().isEmpty()) {
            const QString dir = fi.absolutePath();
            path = QDir(dir).filePath(QFileInfo(name).fileName() + (type == ttParadox ? QStringLiteral(".DB") : QStringLiteral(".DBF")));
        }
    }
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw EDatabaseError(QStringLiteral("Directory does not exist: %1").arg(QFileInfo(path).absolutePath()));
    TableCreator creator = FindTableCreator(type);
    if (!creator)
        throw EDatabaseError(QStringLiteral("No table creator is registered for %1 tables")
                                 .arg(QString::fromLatin1(QMetaEnum::fromType<TTableType>().valueToKey(type))));
    creator(path, m_tableLevel, FieldDefs(), m_indexDefs);
}

// Deletes the table file, throwing if that fails, then the companion files with the same base name
// found case-insensitively: CDX, FPT, DBT and MDX for xBase, or PX, MB, TV and FAM for Paradox.
// Failures removing companions are ignored.
void TTable::DeleteTable()
{
    CheckClosed("the table");
    checkNotServer(m_databaseName, "DeleteTable");
    const QString path = FileName();
    if (!QFileInfo(path).isFile())
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(path));
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    const QString base = fi.completeBaseName();
    QStringList companions = {QStringLiteral(".CDX"), QStringLiteral(".FPT"), QStringLiteral(".DBT"), QStringLiteral(".MDX")};
    if (isParadoxName(path))
        companions = {QStringLiteral(".PX"), QStringLiteral(".MB"), QStringLiteral(".TV"), QStringLiteral(".FAM")};
    if (!QFile::remove(path))
        throw EDatabaseError(QStringLiteral("Cannot delete %1").arg(path));
    for (const QString &e : companions) {
        const QString c = FindFileNoCase(dir.absolutePath(), base + e);
        if (!c.isEmpty())
            QFile::remove(c);
    }
    // The xBase engine's lock file of the table's writers.
    QFile::remove(xbase::TableLockFile::PathOf(path));
    // For base "CUST" this matches files such as "cust.X0A" and "CUST.Y01".
    if (isParadoxName(path)) {
        // Secondary index files: BASE.Xnn / BASE.Ynn.
        const QRegularExpression re(QStringLiteral("^%1\\.[XY][0-9A-F]{2}$").arg(QRegularExpression::escape(base)),
                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString &e : dir.entryList(QDir::Files))
            if (re.match(e).hasMatch())
                QFile::remove(dir.filePath(e));
    }
}

// DBF only, in browse mode, and only with the table opened exclusively. After the rebuild, the
// selected tag and its cursor are looked up again and the dataset returns to the first record.
void TTable::Reindex()
{
    CheckBrowseMode();
    if (d->server)
        throw EDatabaseError(QStringLiteral("Reindex is not available on a server table"));
    if (!m_exclusive)
        throw EDatabaseError(QStringLiteral("Reindexing needs the table opened exclusively"));
    d->table->Reindex();
    d->selectTag(m_indexName);
    First();
}

} // namespace db
