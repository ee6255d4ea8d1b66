// opennl.h: a small sparse linear solver with a state-machine interface.
//
// A caller makes a context, sets its parameters, declares the variables
// (locking those whose values are known), writes the equations row by row
// and solves:
//
//   nlNewContext();
//   nlSolverParameteri(NL_NB_VARIABLES, n);
//   nlSolverParameteri(NL_LEAST_SQUARES, NL_TRUE);
//   nlBegin(NL_SYSTEM);
//     nlSetVariable(i, value); nlLockVariable(i);   (for the known ones)
//     nlBegin(NL_MATRIX);
//       nlRowParameterd(NL_RIGHT_HAND_SIDE, r);      (optional, per row)
//       nlBegin(NL_ROW); nlCoefficient(i, a); ... nlEnd(NL_ROW);
//     nlEnd(NL_MATRIX);
//   nlEnd(NL_SYSTEM);
//   nlSolve();
//   value = nlGetVariable(i);
//   nlDeleteContext(nlGetCurrent());
//
// In least-squares mode each row is one equation  sum a*x = r  of an
// overdetermined system, and the normal equations are assembled as the rows
// arrive; otherwise the rows form a square system  sum a*x + r = 0  with one
// row per free variable. Locked variables move to the right-hand side.
//
// Every call acts on the current context. Misuse (a call in the wrong state,
// a code a call does not take, a variable index out of range) is a
// programming error: one line on standard error, then abort().
#ifndef VORL_UV_OPENNL_H
#define VORL_UV_OPENNL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int NLenum;
typedef unsigned char NLboolean;
typedef int NLint;
typedef unsigned int NLuint;
typedef double NLdouble;
typedef void *NLContext;

// The generic shape of a function slot; cast to and from the three below.
typedef void (*NLfunc)(void);
// y := A x (or y := M^-1 x for a preconditioner), both of n doubles.
typedef void (*NLMatrixFunc)(const NLdouble *x, NLdouble *y);
// Solves the current context's system into its x; true on success.
typedef NLboolean (*NLSolverFunc)(void);

#define NL_FALSE 0x0
#define NL_TRUE 0x1

// nlBegin / nlEnd
#define NL_SYSTEM 0x0
#define NL_MATRIX 0x1
#define NL_ROW 0x2

// solver parameters
#define NL_SOLVER 0x100
#define NL_NB_VARIABLES 0x101
#define NL_LEAST_SQUARES 0x102
#define NL_MAX_ITERATIONS 0x103
#define NL_THRESHOLD 0x104
#define NL_OMEGA 0x105
#define NL_SYMMETRIC 0x106
#define NL_USED_ITERATIONS 0x107
#define NL_ERROR 0x108
#define NL_INNER_ITERATIONS 0x109
#define NL_ELAPSED_TIME 0x10A
#define NL_PRECONDITIONER 0x10B

// solvers
#define NL_CG 0x200
#define NL_BICGSTAB 0x201
#define NL_GMRES 0x202
// accepted as parameters, but no solver exists for them
#define NL_SUPERLU_EXT 0x210
#define NL_PERM_SUPERLU_EXT 0x211
#define NL_SYMMETRIC_SUPERLU_EXT 0x212
// set when a matrix-vector function is installed
#define NL_SOLVER_USER 0x213

// preconditioners
#define NL_PRECOND_NONE 0x0
#define NL_PRECOND_JACOBI 0x300
#define NL_PRECOND_SSOR 0x301
#define NL_PRECOND_USER 0x303

// nlEnable / nlDisable / nlIsEnabled
#define NL_NORMALIZE_ROWS 0x400

// row parameters
#define NL_RIGHT_HAND_SIDE 0x500
#define NL_ROW_SCALING 0x501

// function slots
#define NL_FUNC_SOLVER 0x600
#define NL_FUNC_MATRIX 0x601
#define NL_FUNC_PRECONDITIONER 0x602

// states
#define NL_STATE_INITIAL 0
#define NL_STATE_SYSTEM 1
#define NL_STATE_MATRIX 2
#define NL_STATE_ROW 3
#define NL_STATE_MATRIX_CONSTRUCTED 4
#define NL_STATE_SYSTEM_CONSTRUCTED 5
#define NL_STATE_SOLVED 6

// contexts
NLContext nlNewContext(void);
void nlDeleteContext(NLContext context);
void nlMakeCurrent(NLContext context);
NLContext nlGetCurrent(void);
NLboolean nlInitExtension(const char *extension);

// parameters, set before nlBegin(NL_SYSTEM)
void nlSolverParameterd(NLenum pname, NLdouble param);
void nlSolverParameteri(NLenum pname, NLint param);
void nlGetBooleanv(NLenum pname, NLboolean *params);
void nlGetIntergerv(NLenum pname, NLint *params);
void nlGetDoublev(NLenum pname, NLdouble *params);

void nlEnable(NLenum pname);
void nlDisable(NLenum pname);
NLboolean nlIsEnabled(NLenum pname);

void nlSetFunction(NLenum pname, NLfunc param);
void nlGetFunction(NLenum pname, NLfunc *param);

// variables, set and locked between nlBegin(NL_SYSTEM) and nlBegin(NL_MATRIX)
void nlSetVariable(NLuint index, NLdouble value);
NLdouble nlGetVariable(NLuint index);
void nlLockVariable(NLuint index);
void nlUnlockVariable(NLuint index);
NLboolean nlVariableIsLocked(NLuint index);

// the system
void nlBegin(NLenum primitive);
void nlEnd(NLenum primitive);
// the next row's right-hand side or scaling, set between rows
void nlRowParameterd(NLenum pname, NLdouble param);
void nlRowParameteri(NLenum pname, NLint param);
void nlCoefficient(NLuint index, NLdouble value);

// Runs the solver slot, copies the solution into the free variables and
// answers the solver's result. The used iterations and the elapsed time (in
// seconds) can be read afterwards.
NLboolean nlSolve(void);

#ifdef __cplusplus
}
#endif

#endif
