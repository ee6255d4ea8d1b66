// failing_allocations.cpp: one allocation of the core fails on request, for the test shell.
//
// The global operator new of this program is replaced: it counts every
// allocation while a script of fail_allocation runs and throws
// std::bad_alloc at the one asked for (the nothrow forms are not counted). myalloc asks the same counter
// through its test hook and returns NULL there, as it does when malloc has
// nothing.
#include "tclsh/failing_allocations.h"

#include "model/alloc.h"

#include <tcl.h>

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
long counted = 0;
long failing_at = 0; // 0: none fails

bool this_one_fails()
{
    if (!counting)
        return false;
    return ++counted == failing_at;
}

void *allocate(size_t size)
{
    if (this_one_fails())
        return nullptr;
    return malloc(size ? size : 1);
}

int fail_allocation_proc(ClientData, Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(tcl, 1, objv, "N SCRIPT");
        return TCL_ERROR;
    }
    long n;
    if (Tcl_GetLongFromObj(tcl, objv[1], &n) != TCL_OK)
        return TCL_ERROR;
    if (counting) {
        Tcl_SetObjResult(tcl, Tcl_NewStringObj("fail_allocation does not nest", -1));
        return TCL_ERROR;
    }
    counting = true;
    counted = 0;
    failing_at = n;
    allocation_should_fail = this_one_fails;
    const int code = Tcl_EvalObjEx(tcl, objv[2], 0);
    allocation_should_fail = nullptr;
    counting = false;
    if (code != TCL_OK)
        return code;
    // Whether the asked-for allocation came, and how many there were.
    Tcl_Obj *answer[] = {Tcl_NewLongObj(counted), Tcl_NewBooleanObj(n > 0 && counted >= n)};
    Tcl_SetObjResult(tcl, Tcl_NewListObj(2, answer));
    return TCL_OK;
}

} // namespace

void register_failing_allocations(Tcl_Interp *tcl)
{
    Tcl_CreateObjCommand(tcl, "fail_allocation", fail_allocation_proc, nullptr, nullptr);
}

void *operator new(size_t size)
{
    if (void *block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void *operator new[](size_t size)
{
    if (void *block = allocate(size))
        return block;
    throw std::bad_alloc();
}

// Not counted: a caller of these has its own way on when there is none
// (a sort without its buffer), which would make a word that succeeded look
// as though memory had run out.
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return malloc(size ? size : 1);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return malloc(size ? size : 1);
}

void operator delete(void *block) noexcept
{
    free(block);
}

void operator delete[](void *block) noexcept
{
    free(block);
}

void operator delete(void *block, size_t) noexcept
{
    free(block);
}

void operator delete[](void *block, size_t) noexcept
{
    free(block);
}
