// The desktop workload on SQLite (C API, prepared statements, autocommit,
// journal_mode=DELETE, synchronous=OFF: no fsync, as the xBase side).
//   desk_sqlite gen FILE N | append FILE N | edit FILE N | seek FILE N |
//               firstseek FILE | scan FILE | walk FILE... | walktext FILE... |
//               writer FILE N
#include "desk_common.h"

#include <sqlite3.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        std::exit(1);
    }
}

sqlite3 *open(const char *file)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(file, &db), db, "open");
    sqlite3_busy_timeout(db, 60000);
    check(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr), db,
          "pragma");
    return db;
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
    return s;
}

void create(sqlite3 *db)
{
    check(sqlite3_exec(db,
                       "CREATE TABLE t(codigo TEXT, nome TEXT, valor REAL, data TEXT);"
                       "CREATE INDEX t_codigo ON t(codigo); CREATE INDEX t_nome ON t(nome);",
                       nullptr, nullptr, nullptr),
          db, "create");
}

std::string dateText(int julian)
{
    // 2000-01-01 plus julian days, proleptic Gregorian.
    int y = 2000, d = julian;
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    while (d >= (leap(y) ? 366 : 365))
        d -= leap(y) ? 366 : 365, ++y;
    static const int md[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0;
    while (d >= md[m] + (m == 1 && leap(y)))
        d -= md[m] + (m == 1 && leap(y)), ++m;
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m + 1, d + 1);
    return b;
}

void bindRow(sqlite3_stmt *ins, const desk::Row &r)
{
    const std::string date = dateText(r.julian);
    sqlite3_bind_text(ins, 1, r.codigo, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, r.nome.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 3, r.valor);
    sqlite3_bind_text(ins, 4, date.c_str(), -1, SQLITE_TRANSIENT);
}

// Appends n rows, one autocommitted insert each; returns the longest in s.
double appendRows(sqlite3 *db, int n, int seed, double &total)
{
    sqlite3_stmt *ins = prepare(db, "INSERT INTO t VALUES(?,?,?,?)");
    std::mt19937 rng(seed);
    double longest = 0;
    const double t0 = desk::Now();
    for (int i = 0; i < n; ++i) {
        const desk::Row r = desk::MakeRow(rng, i, n);
        const double a = desk::Now();
        bindRow(ins, r);
        check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
        longest = std::max(longest, desk::Now() - a);
    }
    total = desk::Now() - t0;
    sqlite3_finalize(ins);
    return longest;
}

// Walks a table in the order of the name index; `text` reads every column as text.
double walk(sqlite3 *db, bool text)
{
    sqlite3_stmt *s = prepare(db, "SELECT codigo, nome, valor, data FROM t ORDER BY nome");
    double sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (text) {
            for (int c = 0; c < 4; ++c)
                sum += double(sqlite3_column_bytes(s, c)) + (sqlite3_column_text(s, c) ? 0 : 1);
        } else {
            sum += double(sqlite3_column_bytes(s, 0)) + sqlite3_column_double(s, 2);
        }
    }
    sqlite3_finalize(s);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string cmd = argv[1];
    const char *file = argv[2];
    const int n = argc > 3 ? std::atoi(argv[3]) : 0;
    if (cmd == "gen") {
        std::remove(file);
        sqlite3 *db = open(file);
        check(sqlite3_exec(db, "CREATE TABLE t(codigo TEXT, nome TEXT, valor REAL, data TEXT);", nullptr, nullptr, nullptr),
              db, "create");
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt *ins = prepare(db, "INSERT INTO t VALUES(?,?,?,?)");
        std::mt19937 rng(42);
        for (int i = 0; i < n; ++i) {
            bindRow(ins, desk::MakeRow(rng, i, n));
            check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        check(sqlite3_exec(db, "COMMIT; CREATE INDEX t_codigo ON t(codigo); CREATE INDEX t_nome ON t(nome);", nullptr,
                           nullptr, nullptr),
              db, "index");
        sqlite3_close(db);
    } else if (cmd == "append" || cmd == "writer") {
        sqlite3 *db = open(file);
        if (cmd == "append")
            create(db);
        double total = 0;
        const double longest = appendRows(db, n, cmd == "append" ? 9 : int(getpid()), total);
        if (cmd == "append")
            desk::Report("append_us", total / n * 1e6, "us");
        else
            desk::Report("longest_post_ms", longest * 1e3, "ms");
        sqlite3_close(db);
    } else if (cmd == "edit") {
        sqlite3 *db = open(file);
        sqlite3_stmt *count = prepare(db, "SELECT max(rowid) FROM t");
        sqlite3_step(count);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_stmt *up = prepare(db, "UPDATE t SET nome=? WHERE rowid=?");
        std::mt19937 rng(11);
        const double t0 = desk::Now();
        for (int i = 0; i < n; ++i) {
            const std::string nome = std::string(desk::kNames[rng() % 10]) + " EDITADO " + std::to_string(rng() % 1000000);
            sqlite3_bind_text(up, 1, nome.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(up, 2, 1 + int(rng() % unsigned(rows)));
            check(sqlite3_step(up), db, "update");
            sqlite3_reset(up);
        }
        desk::Report("edit_us", (desk::Now() - t0) / n * 1e6, "us");
        sqlite3_finalize(up);
        sqlite3_close(db);
    } else if (cmd == "seek" || cmd == "firstseek") {
        int rows = 0;
        {
            sqlite3 *db = open(file);
            sqlite3_stmt *count = prepare(db, "SELECT max(rowid) FROM t");
            sqlite3_step(count);
            rows = sqlite3_column_int(count, 0);
            sqlite3_finalize(count);
            sqlite3_close(db);
        }
        const double t0 = desk::Now();
        sqlite3 *db = open(file);
        sqlite3_stmt *sel = prepare(db, "SELECT codigo, nome, valor, data FROM t WHERE codigo=?");
        std::mt19937 rng(7);
        const int seeks = cmd == "seek" ? n : 1;
        std::vector<std::string> keys;
        for (int i = 0; i < seeks; ++i) {
            char k[16];
            std::snprintf(k, sizeof k, "%08d", int(rng() % unsigned(rows)));
            keys.push_back(k);
        }
        const double t1 = desk::Now();
        double sum = 0;
        for (const std::string &k : keys) {
            sqlite3_bind_text(sel, 1, k.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(sel) != SQLITE_ROW) {
                std::fprintf(stderr, "key %s not found\n", k.c_str());
                return 1;
            }
            sum += sqlite3_column_double(sel, 2) + sqlite3_column_bytes(sel, 0);
            sqlite3_reset(sel);
        }
        const double t2 = desk::Now();
        if (cmd == "seek") {
            desk::Report("seek_us", (t2 - t1) / seeks * 1e6, "us");
        } else {
            desk::Report("first_seek_ms", (t2 - t1) * 1e3, "ms");
            desk::Report("open_and_first_seek_ms", (t2 - t0) * 1e3, "ms");
        }
        sqlite3_finalize(sel);
        sqlite3_close(db);
        return sum == 0.12345 ? 3 : 0;
    } else if (cmd == "scan") {
        sqlite3 *db = open(file);
        sqlite3_stmt *s = prepare(db, "SELECT valor FROM t");
        const double t0 = desk::Now();
        double sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            sum += sqlite3_column_double(s, 0);
        desk::Report("scan_ms", (desk::Now() - t0) * 1e3, "ms");
        sqlite3_finalize(s);
        sqlite3_close(db);
        return sum == 0.12345 ? 3 : 0;
    } else if (cmd == "walk" || cmd == "walktext") {
        // Every file given, opened and walked in turn, all kept open.
        std::vector<sqlite3 *> open_;
        const double t0 = desk::Now();
        double sum = 0;
        for (int i = 2; i < argc; ++i) {
            sqlite3 *db = open(argv[i]);
            sum += walk(db, cmd == "walktext");
            open_.push_back(db);
        }
        desk::Report("walk_s", desk::Now() - t0, "s");
        desk::Report("rss_mb", desk::StatusKb("VmRSS") / 1024.0, "MB");
        desk::Report("peak_rss_mb", desk::StatusKb("VmHWM") / 1024.0, "MB");
        for (sqlite3 *db : open_)
            sqlite3_close(db);
        return sum == 0.12345 ? 3 : 0;
    } else {
        return 2;
    }
    return 0;
}
