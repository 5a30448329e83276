// GCC has no __try, so the guard's stack frame is written out by hand. A handler that belongs to a frame
// covers one call on one thread, and unlike a vectored handler it installs nothing in the process.
#include "compat/fault_guard.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tesmar {

#ifndef _WIN32

void tesmarCallGuarded(void (*work)(void*), void* argument)
{
    work(argument);
}

#else

// Unwinds to the guard's frame, runs whatever handlers lie between, and returns from tesmarCallGuarded.
extern "C" [[noreturn]] void tesmarLeaveGuard(void* frame, EXCEPTION_RECORD* record);

extern "C" [[gnu::used]] EXCEPTION_DISPOSITION tesmarGuardHandler(EXCEPTION_RECORD* record, void* frame,
                                                                  CONTEXT* /*context*/, void* /*dispatcher*/)
{
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
        (record->ExceptionFlags & EXCEPTION_UNWIND) == 0)
        tesmarLeaveGuard(frame, record);
    return ExceptionContinueSearch;
}

#ifdef _WIN64

// The handler is named in the frame's unwind data, and unwinding restores the caller's registers.
asm(R"(
    .text
    .globl tesmarCallGuarded
    .seh_proc tesmarCallGuarded
tesmarCallGuarded:
    sub $40, %rsp               # the callee's home space, and alignment
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler tesmarGuardHandler, @except
    mov %rcx, %rax
    mov %rdx, %rcx
    call *%rax
    nop                         # a return address in the epilogue would not count as guarded
    .globl tesmarGuardExit
tesmarGuardExit:
    add $40, %rsp
    ret
    .seh_endproc
)");

extern "C" char tesmarGuardExit[];

void tesmarLeaveGuard(void* frame, EXCEPTION_RECORD* record)
{
    RtlUnwind(frame, tesmarGuardExit, record, nullptr);
    __builtin_unreachable();
}

#else

// The handler is a link in the thread's chain at fs:0. Unwinding restores no registers here, so the
// frame saves those that its caller relies on.
asm(R"(
    .text
    .globl _tesmarCallGuarded
_tesmarCallGuarded:
    push %ebp
    push %ebx
    push %esi
    push %edi
    push $_tesmarGuardHandler
    push %fs:0
    mov %esp, %fs:0
    push 32(%esp)               # argument
    call *32(%esp)              # work
    add $4, %esp
LguardExit:                     # esp addresses the link
    pop %fs:0
    add $4, %esp
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret

    .globl _tesmarLeaveGuard
_tesmarLeaveGuard:
    push $0
    push 12(%esp)               # record
    push $Lunwound
    push 16(%esp)               # frame
    call _RtlUnwind@16
Lunwound:
    mov 4(%esp), %esp           # frame
    jmp LguardExit
)");

#endif
#endif

} // namespace tesmar
