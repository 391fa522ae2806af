// libFuzzer target: text to number and date conversion (StrToInt, StrToInt64,
// StrToFloat, StrToCurr, StrToDate, StrToTime, StrToDateTime) and the format
// strings of FormatFloat and FormatDateTime. The Try form and the raising form
// must agree, and what converts must convert back from its own text.
#include "DateTime.h"
#include "Exceptions.h"
#include "Numbers.h"
#include "Strings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what, const QString &s)
{
    std::fprintf(stderr, "convert: %s for \"%s\"\n", what, qPrintable(s));
    std::abort();
}

template <class F>
bool raises(F f)
{
    try {
        f();
    } catch (const rtl::Exception &) {
        return true;
    }
    return false;
}

void integers(const QString &s)
{
    int v = 0;
    if (rtl::TryStrToInt(s, v)) {
        if (rtl::StrToInt(s) != v || rtl::StrToIntDef(s, v ^ 1) != v)
            fault("StrToInt differs from TryStrToInt", s);
        int back = 0;
        if (!rtl::TryStrToInt(rtl::IntToStr(v), back) || back != v)
            fault("IntToStr does not convert back", s);
    } else {
        if (!raises([&] { rtl::StrToInt(s); }))
            fault("StrToInt accepted what TryStrToInt refused", s);
        if (rtl::StrToIntDef(s, 7) != 7)
            fault("StrToIntDef ignored its default", s);
    }
    int64_t w = 0;
    if (rtl::TryStrToInt64(s, w)) {
        if (rtl::StrToInt64(s) != w)
            fault("StrToInt64 differs from TryStrToInt64", s);
        int64_t back = 0;
        if (!rtl::TryStrToInt64(rtl::IntToStr(w), back) || back != w)
            fault("IntToStr (64 bits) does not convert back", s);
    } else if (!raises([&] { rtl::StrToInt64(s); })) {
        fault("StrToInt64 accepted what TryStrToInt64 refused", s);
    }
}

void floats(const QString &s)
{
    long double f = 0;
    if (rtl::TryStrToFloat(s, f)) {
        long double g = 0;
        if (raises([&] { g = rtl::StrToFloat(s); }) || !(g == f || (std::isnan(g) && std::isnan(f))))
            fault("StrToFloat differs from TryStrToFloat", s);
        if (std::isfinite(f)) {
            long double back = 0;
            if (!rtl::TryStrToFloat(rtl::FloatToStr(f), back))
                fault("FloatToStr does not convert back", s);
            raises([&] { rtl::Round(f); });
            raises([&] { rtl::Trunc(f); });
            rtl::FloatToStrF(f, rtl::ffGeneral, 15, 0);
            rtl::FloatToStrF(f, rtl::ffFixed, 18, 4);
            rtl::FloatToStrF(f, rtl::ffExponent, 15, 3);
            rtl::FloatToStrF(f, rtl::ffNumber, 15, 2);
            rtl::FloatToStrF(f, rtl::ffCurrency, 15, 2);
            rtl::FloatToDecimal(f, 18);
            raises([&] { rtl::FormatFloat(QStringLiteral("#,##0.00;(#,##0.00);zero"), f); });
            raises([&] { rtl::FloatToCurr(f); });
        }
    } else if (!raises([&] { rtl::StrToFloat(s); })) {
        fault("StrToFloat accepted what TryStrToFloat refused", s);
    }
    rtl::Currency c;
    if (rtl::TryStrToCurr(s, c)) {
        rtl::Currency back;
        if (!rtl::TryStrToCurr(rtl::CurrToStr(c), back))
            fault("CurrToStr does not convert back", s);
    } else if (!raises([&] { rtl::StrToCurr(s); })) {
        fault("StrToCurr accepted what TryStrToCurr refused", s);
    }
    raises([&] { rtl::FormatFloat(s, 1234.5678L); });
    raises([&] { rtl::FormatFloat(s, -0.001L); });
}

void dates(const QString &s)
{
    rtl::TDateTime d = 0;
    if (rtl::TryStrToDate(s, d)) {
        rtl::TDateTime e = 0;
        if (raises([&] { e = rtl::StrToDate(s); }) || e != d)
            fault("StrToDate differs from TryStrToDate", s);
        int y, m, dd;
        rtl::DecodeDate(d, y, m, dd);
        rtl::DayOfWeek(d);
        raises([&] { rtl::IncMonth(d, 13); });
        raises([&] { rtl::IncMonth(d, -1000); });
        raises([&] { rtl::FormatDateTime(QStringLiteral("dddd, d 'de' mmmm 'de' yyyy hh:nn:ss.zzz"), d); });
    } else if (!raises([&] { rtl::StrToDate(s); })) {
        fault("StrToDate accepted what TryStrToDate refused", s);
    }
    rtl::TDateTime t = 0;
    if (rtl::TryStrToTime(s, t)) {
        int h, mi, se, ms;
        rtl::DecodeTime(t, h, mi, se, ms);
    } else if (!raises([&] { rtl::StrToTime(s); })) {
        fault("StrToTime accepted what TryStrToTime refused", s);
    }
    raises([&] { rtl::StrToDateTime(s); });
    raises([&] { rtl::FormatDateTime(s, 45000.75); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    integers(s);
    floats(s);
    dates(s);
    return 0;
}
