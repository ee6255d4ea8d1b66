// prefs_finite_links.cpp: linked number preferences refuse a NaN, an
// infinity and a value outside their range.
#include "shell/prefs.h"

#include "model/finite_numbers.h"
#include "model/notify.h"
#include "shell/prefs_rows.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>

#include <cmath>
#include <cstdlib>

namespace {

// What the guard of one variable knows: the preference, its storage (a
// double or an int) and the last value it saw accepted.
struct FiniteGuard {
    const prefspec *spec;
    double *cell;
    int *int_cell;
    double kept;

    double stored() const { return cell ? *cell : *int_cell; }
    void store(double value)
    {
        if (cell)
            *cell = value;
        else
            *int_cell = (int)value;
    }
    bool acceptable(double value) const
    {
        return is_finite_number(value) && !(spec && prefs_detail::range_refusal(spec, value));
    }
};

const int kGuardFlags = TCL_GLOBAL_ONLY | TCL_TRACE_WRITES | TCL_TRACE_UNSETS;

char *guard_trace(ClientData data, Tcl_Interp *tcl, const char *name1, const char *name2,
                  int flags);

void add_trace(Tcl_Interp *tcl, const char *variable, FiniteGuard *guard)
{
    Tcl_TraceVar2(tcl, variable, nullptr, kGuardFlags, guard_trace, guard);
}

// The number a script wrote, when it is one. Tcl reads "inf" and "1e999"
// as infinities but refuses "nan" as a double; the C reader takes it, so
// that a NaN is refused in the same words as an infinity.
bool written_number(Tcl_Obj *value, double *number)
{
    if (Tcl_GetDoubleFromObj(nullptr, value, number) == TCL_OK)
        return true;
    const char *text = Tcl_GetString(value);
    char *end = nullptr;
    *number = strtod(text, &end);
    if (end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    return *end == '\0' && !is_finite_number(*number);
}

// Runs before the link's own trace, which would store the value: a value
// that is not finite is put back to the old one and the write fails, so
// the storage never sees it.
char *guard_trace(ClientData data, Tcl_Interp *tcl, const char *name1, const char *name2,
                  int flags)
{
    FiniteGuard *guard = static_cast<FiniteGuard *>(data);
    if (flags & TCL_TRACE_UNSETS) {
        // An unset removes every trace: the link sets itself up again, and
        // so does the guard, unless the interpreter is going. The link's
        // trace then runs first: it refuses a NaN itself, in its own words,
        // and an infinity it stored is put back below.
        if (flags & TCL_INTERP_DESTROYED)
            delete guard;
        else if (flags & TCL_TRACE_DESTROYED)
            add_trace(tcl, name1, guard);
        return nullptr;
    }
    Tcl_Obj *value = Tcl_GetVar2Ex(tcl, name1, name2, TCL_GLOBAL_ONLY);
    double number = 0;
    if (guard->int_cell) {
        int whole = 0;
        if (!value || Tcl_GetIntFromObj(nullptr, value, &whole) != TCL_OK)
            return nullptr; // the link says what is wrong with it
        number = whole;
    } else if (!value || !written_number(value, &number)) {
        return nullptr;
    }
    const char *refusal = nullptr;
    const char *range = guard->spec ? prefs_detail::range_refusal(guard->spec, number) : nullptr;
    const int most = guard->spec ? prefs_detail::count_most(guard->spec) : 0;
    if (refuse_non_finite(name1, {number})) {
        refusal = "numbers must be finite";
    } else if (range) {
        display_message("%s: the value must be %s", name1, range);
        refusal = "value out of range";
    } else if (most && number > most) {
        display_message("%s: the value must be at most %d", name1, most);
        refusal = "value out of range";
    } else {
        guard->kept = number;
        return nullptr;
    }
    // The storage still holds the old value unless the link ran first (its
    // trace was set up again after an unset, ahead of this one).
    double old = guard->acceptable(guard->stored()) ? guard->stored() : guard->kept;
    guard->store(old);
    Tcl_SetVar2Ex(tcl, name1, name2,
                  guard->cell ? Tcl_NewDoubleObj(old) : Tcl_NewIntObj((int)old), TCL_GLOBAL_ONLY);
    return const_cast<char *>(refusal);
}

FiniteGuard *guard_of(const char *variable)
{
    return static_cast<FiniteGuard *>(
        Tcl_VarTraceInfo2(interp, variable, nullptr, TCL_GLOBAL_ONLY, guard_trace, nullptr));
}

} // namespace

void prefs_guard_finite_link(const char *variable, double *cell, const prefspec *spec)
{
    if (!interp || guard_of(variable))
        return;
    FiniteGuard *guard = new FiniteGuard{spec, cell, nullptr, 0};
    guard->kept = guard->acceptable(*cell) ? *cell : 0;
    add_trace(interp, variable, guard);
}

void prefs_guard_ranged_link(const char *variable, int *cell, const prefspec *spec)
{
    if (!interp || guard_of(variable) ||
        (!prefs_detail::range_refusal(spec, INFINITY) && !prefs_detail::count_most(spec)))
        return;
    FiniteGuard *guard = new FiniteGuard{spec, nullptr, cell, 0};
    guard->kept = *cell;
    add_trace(interp, variable, guard);
}

void prefs_unguard_finite_link(const char *variable)
{
    if (!interp)
        return;
    FiniteGuard *guard = guard_of(variable);
    if (!guard)
        return;
    Tcl_UntraceVar2(interp, variable, nullptr, kGuardFlags, guard_trace, guard);
    delete guard;
}
