// prefs_finite_links.cpp: linked number preferences take only numbers as
// typed, finite and in their range.
#include "shell/prefs.h"

#include "model/finite_numbers.h"
#include "model/notify.h"
#include "shell/prefs_rows.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>

#include <string>

namespace {

using prefs_detail::PrefType;
using prefs_detail::ValueRefusal;

// What the guard of one variable knows: the preference, its storage (a
// double or an int) and the last value it saw accepted.
struct LinkGuard {
    const prefspec *spec;
    double *cell;
    int *int_cell;
    double kept;
    // The link's own trace runs first (it was set up again after an
    // unset): the storage holds what it made of the write, not the old
    // value.
    bool link_first = false;

    double stored() const { return cell ? *cell : *int_cell; }
    void store(double value)
    {
        if (cell)
            *cell = value;
        else
            *int_cell = (int)value;
    }
};

const int kGuardFlags = TCL_GLOBAL_ONLY | TCL_TRACE_WRITES | TCL_TRACE_UNSETS;

char *guard_trace(ClientData data, Tcl_Interp *tcl, const char *name1, const char *name2,
                  int flags);

void add_trace(Tcl_Interp *tcl, const char *variable, LinkGuard *guard)
{
    Tcl_TraceVar2(tcl, variable, nullptr, kGuardFlags, guard_trace, guard);
}

// The Tcl error of a refusal: Tcl's own words where its link would have
// refused the text too.
const char *tcl_error(const LinkGuard &guard, ValueRefusal refusal)
{
    switch (refusal) {
    case ValueRefusal::NotFinite:
        return "numbers must be finite";
    case ValueRefusal::OutOfRange:
        return "value out of range";
    default:
        break;
    }
    switch (prefs_detail::type_of(guard.spec)) {
    case PrefType::Double:
        return "variable must have real value";
    case PrefType::Boolean:
        return "variable must have boolean value";
    default:
        return "variable must have integer value";
    }
}

// A value as its variable holds it.
Tcl_Obj *number_object(const LinkGuard &guard, double value)
{
    return guard.cell ? Tcl_NewDoubleObj(value) : Tcl_NewIntObj((int)value);
}

// Runs before the link's own trace, which would store the value: a value
// refused is put back to the old one and the write fails, so the storage
// never sees it.
char *guard_trace(ClientData data, Tcl_Interp *tcl, const char *name1, const char *name2,
                  int flags)
{
    LinkGuard *guard = static_cast<LinkGuard *>(data);
    if (flags & TCL_TRACE_UNSETS) {
        // An unset removes every trace: the link sets itself up again, and
        // so does the guard, unless the interpreter is going. The link's
        // trace then runs first; a value it stored that is refused here is
        // put back to the one kept now.
        if (flags & TCL_INTERP_DESTROYED) {
            delete guard;
        } else if (flags & TCL_TRACE_DESTROYED) {
            guard->kept = guard->stored();
            guard->link_first = true;
            add_trace(tcl, name1, guard);
        }
        return nullptr;
    }
    Tcl_Obj *value = Tcl_GetVar2Ex(tcl, name1, name2, TCL_GLOBAL_ONLY);
    if (!value)
        return nullptr;
    const prefs_detail::TypedValue typed =
        prefs_detail::value_as_typed(guard->spec, Tcl_GetString(value));
    ValueRefusal refusal = typed.refusal;
    std::string words = typed.words;
    const int most = prefs_detail::count_most(guard->spec);
    if (refusal == ValueRefusal::Accepted && most && typed.number > most) {
        refusal = ValueRefusal::OutOfRange;
        words = "the value must be at most " + std::to_string(most);
    }
    if (refusal == ValueRefusal::Accepted) {
        guard->kept = typed.number;
        // The link reads the variable after this trace, by Tcl's rules:
        // "010" as octal 8, "08" and " 9" not at all. It is given the
        // number read here instead.
        Tcl_SetVar2Ex(tcl, name1, name2, number_object(*guard, typed.number), TCL_GLOBAL_ONLY);
        if (guard->link_first)
            guard->store(typed.number);
        return nullptr;
    }
    display_message("%s: %s", name1, words.c_str());
    const double old = guard->link_first ? guard->kept : guard->stored();
    guard->store(old);
    Tcl_SetVar2Ex(tcl, name1, name2, number_object(*guard, old), TCL_GLOBAL_ONLY);
    return const_cast<char *>(tcl_error(*guard, refusal));
}

LinkGuard *guard_of(const char *variable)
{
    return static_cast<LinkGuard *>(
        Tcl_VarTraceInfo2(interp, variable, nullptr, TCL_GLOBAL_ONLY, guard_trace, nullptr));
}

} // namespace

void prefs_guard_link(const char *variable, const prefspec *spec)
{
    if (!interp || !spec || !spec->value || guard_of(variable))
        return;
    LinkGuard *guard = nullptr;
    switch (prefs_detail::type_of(spec)) {
    case PrefType::Double:
        guard = new LinkGuard{spec, static_cast<double *>(spec->value), nullptr, 0};
        break;
    case PrefType::Int:
    case PrefType::Hex:
    case PrefType::Boolean:
        guard = new LinkGuard{spec, nullptr, static_cast<int *>(spec->value), 0};
        break;
    default:
        return;
    }
    guard->kept = guard->stored();
    add_trace(interp, variable, guard);
}

void prefs_unguard_link(const char *variable)
{
    if (!interp)
        return;
    LinkGuard *guard = guard_of(variable);
    if (!guard)
        return;
    Tcl_UntraceVar2(interp, variable, nullptr, kGuardFlags, guard_trace, guard);
    delete guard;
}
