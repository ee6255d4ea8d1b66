// opennl_private.h: the solver's context, its sparse matrix, the fatal
// checks, the iterative methods and the vector arithmetic they use. Shared by
// the solver's own files and its tests; callers use opennl.h.
#ifndef VORL_UV_OPENNL_PRIVATE_H
#define VORL_UV_OPENNL_PRIVATE_H

#include "uv/opennl.h"

#include <cstdint>
#include <vector>

// ---- fatal checks and warnings

[[noreturn]] void nl_assertion_failed(const char *condition, int line);
[[noreturn]] void nl_range_assertion_failed(double value, double min_value, double max_value,
                                            int line);
[[noreturn]] void nl_should_not_have_reached(int line);
void nl_warning(const char *function, const char *message);
void nl_error(const char *function, const char *message);

// The condition's text is the message, so write it as it should read.
#define nl_assert(x)                                                                               \
    do {                                                                                           \
        if (!(x))                                                                                  \
            nl_assertion_failed(#x, __LINE__);                                                     \
    } while (0)
// For a condition whose code and message differ (types, casts).
#define nl_assert_text(x, text)                                                                    \
    do {                                                                                           \
        if (!(x))                                                                                  \
            nl_assertion_failed(text, __LINE__);                                                   \
    } while (0)
#define nl_range_assert(x, min_value, max_value)                                                   \
    do {                                                                                           \
        if ((x) < (min_value) || (x) > (max_value))                                                \
            nl_range_assertion_failed(x, min_value, max_value, __LINE__);                          \
    } while (0)
#define nl_assert_not_reached() nl_should_not_have_reached(__LINE__)

// ---- sparse rows and columns

struct NLCoeff {
    uint32_t index;
    double value;
};

// Entries stay in the order they were added; the array grows to 4 on the
// first entry and doubles after that.
struct NLRowColumn {
    uint32_t size = 0;
    uint32_t capacity = 0;
    NLCoeff *coeff = nullptr;
};

void nlRowColumnAppend(NLRowColumn *c, uint32_t index, double value);
// Adds value to the entry of index, appending one when there is none.
void nlRowColumnAdd(NLRowColumn *c, uint32_t index, double value);
// Size 0, array kept.
void nlRowColumnZero(NLRowColumn *c);
// Size 0, array freed.
void nlRowColumnClear(NLRowColumn *c);

enum : uint32_t {
    NL_MATRIX_STORE_ROWS = 1,
    NL_MATRIX_STORE_COLUMNS = 2,
    NL_MATRIX_STORE_SYMMETRIC = 4,
};

// Where the entries of long rows and columns are (see opennl.cpp).
struct NLSparseIndex;

// With NL_MATRIX_STORE_SYMMETRIC only the lower triangle (column <= row) is
// kept. The diagonal is kept twice: in diag and as an ordinary entry.
struct NLSparseMatrix {
    uint32_t m = 0;
    uint32_t n = 0;
    uint32_t diag_size = 0;
    uint32_t storage = 0;
    NLRowColumn *row = nullptr;
    NLRowColumn *column = nullptr;
    double *diag = nullptr;
    NLSparseIndex *index = nullptr;
};

void nlSparseMatrixConstruct(NLSparseMatrix *M, uint32_t m, uint32_t n, uint32_t storage);
void nlSparseMatrixDestroy(NLSparseMatrix *M);
void nlSparseMatrixAdd(NLSparseMatrix *M, uint32_t i, uint32_t j, double value);
void nlSparseMatrixZero(NLSparseMatrix *M);
void nlSparseMatrixClear(NLSparseMatrix *M);
uint32_t nlSparseMatrixNNZ(const NLSparseMatrix *M);
// y := M x over the stored rows.
void nlSparseMatrixMult(const NLSparseMatrix *M, const double *x, double *y);

// The stored matrix packed for the products of one solve: every row's
// entries side by side, a symmetric matrix with both of its triangles, so
// that each row's product is one pass over contiguous memory.
struct NLPackedMatrix {
    std::vector<uint32_t> start; // m + 1 offsets into column and value
    std::vector<uint32_t> column;
    std::vector<double> value;
};

void nlPackedMatrixBuild(const NLSparseMatrix *M, NLPackedMatrix *P);
// y := P x.
void nlPackedMatrixMult(const NLPackedMatrix *P, const double *x, double *y);

// ---- the context

struct NLVariable {
    double value;
    NLboolean locked;
    int32_t index; // among the free variables; -1 when locked
};

struct NLContextStruct {
    NLenum state = NL_STATE_INITIAL;
    NLVariable *variable = nullptr;
    uint32_t n = 0;
    NLSparseMatrix M;
    // the current row: free coefficients (index = free index), locked
    // coefficients and the locked variables' values (in step)
    NLRowColumn af;
    NLRowColumn al;
    NLRowColumn xl;
    double *x = nullptr;
    double *b = nullptr;
    double right_hand_side = 0.0;
    double row_scaling = 1.0;
    NLenum solver = NL_BICGSTAB;
    NLenum preconditioner = NL_PRECOND_NONE;
    uint32_t nb_variables = 0;
    uint32_t current_row = 0;
    NLboolean least_squares = NL_FALSE;
    NLboolean symmetric = NL_FALSE;
    uint32_t max_iterations = 100;
    uint32_t inner_iterations = 5;
    double threshold = 1e-6;
    double omega = 1.5;
    NLboolean normalize_rows = NL_FALSE;
    NLboolean alloc_M = NL_FALSE;
    NLboolean alloc_af = NL_FALSE;
    NLboolean alloc_al = NL_FALSE;
    NLboolean alloc_xl = NL_FALSE;
    NLboolean alloc_variable = NL_FALSE;
    NLboolean alloc_x = NL_FALSE;
    NLboolean alloc_b = NL_FALSE;
    uint32_t used_iterations = 0;
    double error = 0.0;
    double elapsed_time = 0.0;
    NLMatrixFunc matrix_vector_prod = nullptr;
    NLMatrixFunc precond_vector_prod = nullptr;
    NLSolverFunc solver_func = nullptr;
    // Built by nlSolve for the default product, released after it.
    NLPackedMatrix packed;
};

extern NLContextStruct *nlCurrentContext;

// The default matrix-vector slot: the sparse product of the current matrix.
void nlMatrixVectorProd_default(const double *x, double *y);

// ---- solvers and preconditioners (the current context's n free variables)

NLboolean nlDefaultSolver(void);
uint32_t nlSolve_CG(void);
uint32_t nlSolve_CG_precond(void);
uint32_t nlSolve_BICGSTAB(void);
uint32_t nlSolve_BICGSTAB_precond(void);
uint32_t nlSolve_GMRES(void);

void nlPreconditioner_Jacobi(const double *x, double *y);
void nlPreconditioner_SSOR(const double *x, double *y);

// The steps of SSOR on the current matrix.
void nlMultDiagonal(double *y, double omega);
void nlMultDiagonalInverse(double *y, double omega);
void nlMultLowerInverse(const double *x, double *y, double omega);
void nlMultUpperInverse(const double *x, double *y, double omega);

// ---- vector arithmetic (reference BLAS, unit strides)

enum class MatrixTranspose { no, yes };
enum class MatrixTriangle { upper, lower };
enum class MatrixUnitDiagonal { no, yes };

double ddot(int n, const double *x, const double *y);
// y := a x + y
void daxpy(int n, double a, const double *x, double *y);
// x := a x
void dscal(int n, double a, double *x);
// y := x
void dcopy(int n, const double *x, double *y);
double dnrm2(int n, const double *x);
// y := alpha op(A) x + beta y, A column-major m x n with leading dimension lda
void dgemv(MatrixTranspose trans, int m, int n, double alpha, const double *A, int lda,
           const double *x, double beta, double *y);
// x := op(A)^-1 x, A an n x n triangle packed column by column
void dtpsv(MatrixTriangle uplo, MatrixTranspose trans, MatrixUnitDiagonal diag, int n,
           const double *AP, double *x);

#endif
