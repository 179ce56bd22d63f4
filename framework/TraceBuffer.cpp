/*
 * Gathers characters into lines and passes each text to the installed trace function, or to the
 * platform's debug output when none is set. Text reaches PassOn in two ways: from DebugTrace
 * through CTraceBuffer, and from Trace directly, which bypasses a line still being gathered.
 */
#include "framework/TraceBuffer.h"

#include "framework/Log.h"
#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace {

TraceFunction g_traceFunction = nullptr;
CTraceBuffer g_traceBuffer;

void PassOn(const char* text)
{
    if (g_traceFunction)
        g_traceFunction(text);
    else
        Platform::DebugOutput(text);
}

}  // namespace

std::ostream DebugTrace(&g_traceBuffer);

CTraceBuffer::int_type CTraceBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        // An end-of-file argument carries no character; it only sends what is waiting.
        Send();
        return traits_type::not_eof(c);
    }
    if (m_position == kMaxText)
        Send();
    m_area[m_position++] = traits_type::to_char_type(c);
    if (c == '\n')
        Send();
    return c;
}

void CTraceBuffer::Send()
{
    // Fits even after kMaxText characters, as the area is one longer.
    m_area[m_position] = '\0';
    m_position = 0;
    PassOn(m_area.data());
    m_area[0] = '\0';
}

TraceFunction SetTraceFunction(TraceFunction function)
{
    const TraceFunction previous = g_traceFunction;
    g_traceFunction = function;
    return previous;
}

TraceFunction GetTraceFunction() { return g_traceFunction; }

void Trace(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);  // cuts, never overruns
    va_end(args);
    PassOn(text);
}
