// opennl.cpp: the solver's context, parameters, variables, state machine,
// sparse matrix and the assembly of rows.
#include "uv/opennl_private.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

// The context every nl call acts on. nlNewContext sets it and nlMakeCurrent changes it;
// nlDeleteContext resets it to null when it deletes the current one.
NLContextStruct *nlCurrentContext = nullptr;

// ---- fatal checks and warnings

namespace
{

// Messages name this file, as the solver's users know it.
const char *const source_name = "src/lscmOpenNL";

} // namespace

// Fatal: prints the condition's text and the caller's line, then aborts. source_name is the same
// for every message, so only the line tells call sites apart.
void nl_assertion_failed(const char *condition, int line)
{
    std::fprintf(stderr, "OpenNL assertion failed: %s, file:%s, line:%d\n", condition, source_name,
                 line);
    std::abort();
}

void nl_range_assertion_failed(double value, double min_value, double max_value, int line)
{
    std::fprintf(stderr, "OpenNL range assertion failed: %f in [ %f ... %f ], file:%s, line:%d\n",
                 value, min_value, max_value, source_name, line);
    std::abort();
}

void nl_should_not_have_reached(int line)
{
    std::fprintf(stderr, "OpenNL should not have reached this point: file:%s, line:%d\n",
                 source_name, line);
    std::abort();
}

// Unlike the three above, nl_warning and nl_error only print and return.
void nl_warning(const char *function, const char *message)
{
    std::fprintf(stderr, "OpenNL warning in %s(): %s\n", function, message);
}

void nl_error(const char *function, const char *message)
{
    std::fprintf(stderr, "OpenNL error in %s(): %s\n", function, message);
}

// ---- sparse rows and columns

void nlRowColumnAppend(NLRowColumn *c, uint32_t index, double value)
{
    // Grows the array when it is full: capacity goes 0 → 4 → 8 → 16, and so on.
    if (c->size == c->capacity) {
        uint32_t capacity = c->capacity == 0 ? 4 : c->capacity * 2;
        // realloc leaves the old block valid when it fails, so the throw leaves c unchanged: size,
        // capacity and entries all stay as they were.
        void *grown = std::realloc(c->coeff, sizeof(NLCoeff) * capacity);
        if (!grown)
            throw std::bad_alloc();
        c->coeff = static_cast<NLCoeff *>(grown);
        c->capacity = capacity;
    }
    c->coeff[c->size++] = {index, value};
}

void nlRowColumnAdd(NLRowColumn *c, uint32_t index, double value)
{
    // A linear search, so each add costs one pass over the entries already in the line. Long lines
    // switch to the hash in add_to_line instead.
    for (uint32_t k = 0; k < c->size; ++k) {
        if (c->coeff[k].index == index) {
            c->coeff[k].value += value;
            return;
        }
    }
    nlRowColumnAppend(c, index, value);
}

// Keeps the allocation, so a buffer reused row after row reaches its largest size once and then
// stops reallocating.
void nlRowColumnZero(NLRowColumn *c)
{
    c->size = 0;
}

// free(nullptr) does nothing, so clearing an already cleared line is harmless.
void nlRowColumnClear(NLRowColumn *c)
{
    std::free(c->coeff);
    c->coeff = nullptr;
    c->size = 0;
    c->capacity = 0;
}

// ---- the sparse matrix

// Rows and columns up to walked_length entries are searched by a walk;
// longer ones (a variable that shares equations with very many others) are
// found through a hash of (line, index) -> position, so that assembly stays
// linear in the non-zeros.
struct NLSparseIndex {
    // Both maps key on (line, index) together, so one map serves every row (or every column) of
    // the matrix. The mapped value is the entry's position in that line's coeff array.
    std::unordered_map<uint64_t, uint32_t> rows;
    std::unordered_map<uint64_t, uint32_t> columns;
};

namespace
{

const uint32_t walked_length = 16;

uint64_t line_key(uint32_t line, uint32_t index)
{
    return static_cast<uint64_t>(line) << 32 | index;
}

void add_to_line(NLRowColumn *c, uint32_t line, uint32_t index, double value,
                 std::unordered_map<uint64_t, uint32_t> &positions)
{
    // Short lines are searched directly. The add that brings a line to exactly walked_length
    // distinct entries records all 16 positions, so from the 17th add on, the hash already knows
    // every entry.
    if (c->size < walked_length) {
        nlRowColumnAdd(c, index, value);
        if (c->size == walked_length)
            for (uint32_t k = 0; k < c->size; ++k)
                positions.emplace(line_key(line, c->coeff[k].index), k);
        return;
    }
    // try_emplace inserts the position c->size only when the key is new. That position is exactly
    // where the append below puts the entry, so map and array stay in step.
    auto [at, added] = positions.try_emplace(line_key(line, index), c->size);
    if (added)
        nlRowColumnAppend(c, index, value);
    else
        c->coeff[at->second].value += value;
}

} // namespace

// Row and column arrays exist only for the storage bits that are set. diag is zero-filled and
// holds min(m, n) values, one per diagonal position.
void nlSparseMatrixConstruct(NLSparseMatrix *M, uint32_t m, uint32_t n, uint32_t storage)
{
    M->m = m;
    M->n = n;
    M->diag_size = m < n ? m : n;
    M->storage = storage;
    M->row = (storage & NL_MATRIX_STORE_ROWS) ? new NLRowColumn[m] : nullptr;
    M->column = (storage & NL_MATRIX_STORE_COLUMNS) ? new NLRowColumn[n] : nullptr;
    M->diag = new double[M->diag_size]();
    M->index = new NLSparseIndex();
}

void nlSparseMatrixDestroy(NLSparseMatrix *M)
{
    if (M->row) {
        for (uint32_t i = 0; i < M->m; ++i)
            nlRowColumnClear(&M->row[i]);
        delete[] M->row;
    }
    if (M->column) {
        for (uint32_t j = 0; j < M->n; ++j)
            nlRowColumnClear(&M->column[j]);
        delete[] M->column;
    }
    delete[] M->diag;
    delete M->index;
    *M = NLSparseMatrix();
}

// Arguments are (row, column). The same value is mirrored into the column store, with row and
// column swapped, when that store exists.
void nlSparseMatrixAdd(NLSparseMatrix *M, uint32_t i, uint32_t j, double value)
{
    // In symmetric storage, upper-triangle additions are dropped without a trace. Least-squares
    // assembly visits both (i, j) and (j, i) with the same product, so the kept lower entry
    // already carries the full value.
    if ((M->storage & NL_MATRIX_STORE_SYMMETRIC) && j > i)
        return;
    // The diagonal is accumulated separately as well as stored as an ordinary entry.
    if (i == j)
        M->diag[i] += value;
    if (M->storage & NL_MATRIX_STORE_ROWS)
        add_to_line(&M->row[i], i, j, value, M->index->rows);
    if (M->storage & NL_MATRIX_STORE_COLUMNS)
        add_to_line(&M->column[j], j, i, value, M->index->columns);
}

// Keeps the line arrays but empties the hashes. Their positions would point past the new size of 0
// if they were kept.
void nlSparseMatrixZero(NLSparseMatrix *M)
{
    if (M->row)
        for (uint32_t i = 0; i < M->m; ++i)
            nlRowColumnZero(&M->row[i]);
    if (M->column)
        for (uint32_t j = 0; j < M->n; ++j)
            nlRowColumnZero(&M->column[j]);
    std::fill(M->diag, M->diag + M->diag_size, 0.0);
    M->index->rows.clear();
    M->index->columns.clear();
}

// Same as the zero above, except that line arrays are freed. The matrix stays constructed and
// usable.
void nlSparseMatrixClear(NLSparseMatrix *M)
{
    if (M->row)
        for (uint32_t i = 0; i < M->m; ++i)
            nlRowColumnClear(&M->row[i]);
    if (M->column)
        for (uint32_t j = 0; j < M->n; ++j)
            nlRowColumnClear(&M->column[j]);
    std::fill(M->diag, M->diag + M->diag_size, 0.0);
    M->index->rows.clear();
    M->index->columns.clear();
}

// Counts stored entries only: in symmetric storage that is the lower triangle, with each
// off-diagonal pair counted once. Row storage is preferred when both are present.
uint32_t nlSparseMatrixNNZ(const NLSparseMatrix *M)
{
    uint32_t nnz = 0;
    if (M->row) {
        for (uint32_t i = 0; i < M->m; ++i)
            nnz += M->row[i].size;
    } else if (M->column) {
        for (uint32_t j = 0; j < M->n; ++j)
            nnz += M->column[j].size;
    }
    return nnz;
}

void nlSparseMatrixMult(const NLSparseMatrix *M, const double *x, double *y)
{
    if (M->storage & NL_MATRIX_STORE_SYMMETRIC) {
        // Only the lower triangle is stored: each off-diagonal entry (i, j),
        // j < i, also stands for (j, i), whose row was started earlier.
        for (uint32_t i = 0; i < M->m; ++i) {
            const NLRowColumn &r = M->row[i];
            y[i] = 0.0;
            for (uint32_t k = 0; k < r.size; ++k) {
                uint32_t j = r.coeff[k].index;
                double a = r.coeff[k].value;
                y[i] += a * x[j];
                if (j != i)
                    y[j] += a * x[i];
            }
        }
        return;
    }
    for (uint32_t i = 0; i < M->m; ++i) {
        const NLRowColumn &r = M->row[i];
        double sum = 0.0;
        for (uint32_t k = 0; k < r.size; ++k)
            sum += r.coeff[k].value * x[r.coeff[k].index];
        y[i] = sum;
    }
}

// Builds compressed rows in three passes: count each row's entries, turn the counts into offsets,
// then scatter the entries. A symmetric matrix's mirrored entries are counted and placed in the
// row of their column.
void nlPackedMatrixBuild(const NLSparseMatrix *M, NLPackedMatrix *P)
{
    const bool symmetric = (M->storage & NL_MATRIX_STORE_SYMMETRIC) != 0;
    std::vector<uint32_t> &start = P->start;
    // Counts go one slot ahead, in start[i + 1], so the prefix sum below turns them directly into
    // the start offsets. Example: rows {(0,0)} and {(1,0),(1,1)}, symmetric, give counts [0,2,2]
    // and then offsets [0,2,4].
    start.assign(size_t(M->m) + 1, 0);
    for (uint32_t i = 0; i < M->m; ++i) {
        const NLRowColumn &r = M->row[i];
        start[i + 1] += r.size;
        if (symmetric)
            for (uint32_t k = 0; k < r.size; ++k)
                if (r.coeff[k].index != i)
                    ++start[size_t(r.coeff[k].index) + 1];
    }
    for (uint32_t i = 0; i < M->m; ++i)
        start[i + 1] += start[i];
    P->column.resize(start[M->m]);
    P->value.resize(start[M->m]);
    // fill[i] is the next free slot of row i. In the example above, row 1's entry (1,0) goes to
    // slot 2 and its mirror goes to row 0's slot 1.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < M->m; ++i) {
        const NLRowColumn &r = M->row[i];
        for (uint32_t k = 0; k < r.size; ++k) {
            const uint32_t j = r.coeff[k].index;
            P->column[fill[i]] = j;
            P->value[fill[i]++] = r.coeff[k].value;
            if (symmetric && j != i) {
                P->column[fill[j]] = i;
                P->value[fill[j]++] = r.coeff[k].value;
            }
        }
    }
}

// The row count comes from start, so it expects a packed matrix built before the call; start is
// never empty after nlPackedMatrixBuild.
void nlPackedMatrixMult(const NLPackedMatrix *P, const double *x, double *y)
{
    const uint32_t *column = P->column.data();
    const double *value = P->value.data();
    const size_t m = P->start.size() - 1;
    for (size_t i = 0; i < m; ++i) {
        double sum = 0.0;
        for (uint32_t k = P->start[i]; k < P->start[i + 1]; ++k)
            sum += value[k] * x[column[k]];
        y[i] = sum;
    }
}

// The default product reads the current context. packed is non-empty only while nlSolve runs, so
// calls made outside a solve fall back to the row-by-row product.
void nlMatrixVectorProd_default(const double *x, double *y)
{
    const NLContextStruct *c = nlCurrentContext;
    if (!c->packed.start.empty())
        nlPackedMatrixMult(&c->packed, x, y);
    else
        nlSparseMatrixMult(&c->M, x, y);
}

// ---- contexts

NLContext nlNewContext(void)
{
    // A new context becomes current at once, so the parameter calls that follow act on it.
    NLContextStruct *context = new NLContextStruct();
    context->matrix_vector_prod = nlMatrixVectorProd_default;
    context->solver_func = nlDefaultSolver;
    nlMakeCurrent(context);
    return context;
}

// Each alloc_ flag records that begin_system or begin_matrix allocated the matching member. A
// context deleted before nlBegin(NL_SYSTEM) frees only the struct itself.
void nlDeleteContext(NLContext context)
{
    NLContextStruct *c = static_cast<NLContextStruct *>(context);
    if (!c)
        return;
    if (c == nlCurrentContext)
        nlCurrentContext = nullptr;
    if (c->alloc_M)
        nlSparseMatrixDestroy(&c->M);
    if (c->alloc_af)
        nlRowColumnClear(&c->af);
    if (c->alloc_al)
        nlRowColumnClear(&c->al);
    if (c->alloc_xl)
        nlRowColumnClear(&c->xl);
    if (c->alloc_variable)
        delete[] c->variable;
    if (c->alloc_x)
        delete[] c->x;
    if (c->alloc_b)
        delete[] c->b;
    delete c;
}

void nlMakeCurrent(NLContext context)
{
    nlCurrentContext = static_cast<NLContextStruct *>(context);
}

NLContext nlGetCurrent(void)
{
    return nlCurrentContext;
}

// Answers false for any extension name.
NLboolean nlInitExtension(const char *)
{
    return NL_FALSE;
}

// ---- parameters

namespace
{

// Every state check aborts on a mismatch. Calls out of order are fatal rather than ignored.
void check_state(NLenum state)
{
    nl_assert(nlCurrentContext->state == state);
}

void transition(NLenum from, NLenum to)
{
    check_state(from);
    nlCurrentContext->state = to;
}

// The one body of both parameter calls; the field's type decides the
// conversion.
void set_solver_parameter(NLenum pname, double param)
{
    // Parameters can be set only before nlBegin(NL_SYSTEM), because begin_system and begin_matrix
    // size their arrays and pick their storage from them.
    check_state(NL_STATE_INITIAL);
    NLContextStruct *c = nlCurrentContext;
    switch (pname) {
    case NL_SOLVER:
        c->solver = static_cast<NLenum>(param);
        break;
    case NL_PRECONDITIONER:
        c->preconditioner = static_cast<NLenum>(param);
        break;
    case NL_NB_VARIABLES:
        nl_assert(param > 0);
        // The cast truncates a double argument: 2.7 from nlSolverParameterd gives 2 variables.
        c->nb_variables = static_cast<uint32_t>(param);
        break;
    case NL_MAX_ITERATIONS:
        nl_assert(param > 0);
        c->max_iterations = static_cast<uint32_t>(param);
        break;
    case NL_INNER_ITERATIONS:
        nl_assert(param > 0);
        c->inner_iterations = static_cast<uint32_t>(param);
        break;
    case NL_THRESHOLD:
        nl_assert(param >= 0);
        c->threshold = param;
        break;
    case NL_OMEGA:
        // Omega outside [1, 2] aborts, with the value and bounds printed.
        nl_range_assert(param, 1.0, 2.0);
        c->omega = param;
        break;
    case NL_LEAST_SQUARES:
        // Any non-zero value counts as true, so 0.5 turns least squares on.
        c->least_squares = param != 0 ? NL_TRUE : NL_FALSE;
        break;
    case NL_SYMMETRIC:
        c->symmetric = param != 0 ? NL_TRUE : NL_FALSE;
        break;
    default:
        nl_assert_not_reached();
    }
}

// The codes the getters answer, as doubles; false for the others.
bool get_parameter(NLenum pname, double *value)
{
    const NLContextStruct *c = nlCurrentContext;
    // Booleans and codes are widened to doubles here and narrowed again by the integer getter, so
    // an integer read of NL_THRESHOLD truncates 1e-6 to 0.
    switch (pname) {
    case NL_SOLVER:
        *value = c->solver;
        return true;
    case NL_NB_VARIABLES:
        *value = c->nb_variables;
        return true;
    case NL_LEAST_SQUARES:
        *value = c->least_squares;
        return true;
    case NL_MAX_ITERATIONS:
        *value = c->max_iterations;
        return true;
    case NL_THRESHOLD:
        *value = c->threshold;
        return true;
    case NL_OMEGA:
        *value = c->omega;
        return true;
    case NL_SYMMETRIC:
        *value = c->symmetric;
        return true;
    case NL_USED_ITERATIONS:
        *value = c->used_iterations;
        return true;
    case NL_PRECONDITIONER:
        *value = c->preconditioner;
        return true;
    default:
        return false;
    }
}

} // namespace

// The double and integer setters share one body. An NLint converts to double exactly, so nothing
// is lost on the way in.
void nlSolverParameterd(NLenum pname, NLdouble param)
{
    set_solver_parameter(pname, param);
}

void nlSolverParameteri(NLenum pname, NLint param)
{
    set_solver_parameter(pname, param);
}

void nlGetBooleanv(NLenum pname, NLboolean *params)
{
    switch (pname) {
    case NL_LEAST_SQUARES:
        *params = nlCurrentContext->least_squares;
        break;
    case NL_SYMMETRIC:
        *params = nlCurrentContext->symmetric;
        break;
    default:
        nl_assert_not_reached();
    }
}

// NL_ERROR and NL_ELAPSED_TIME are not among get_parameter's codes, so asking for them here
// aborts; only nlGetDoublev answers them.
void nlGetIntergerv(NLenum pname, NLint *params)
{
    double value;
    if (!get_parameter(pname, &value))
        nl_assert_not_reached();
    *params = static_cast<NLint>(value);
}

void nlGetDoublev(NLenum pname, NLdouble *params)
{
    switch (pname) {
    case NL_ERROR:
        *params = nlCurrentContext->error;
        return;
    case NL_ELAPSED_TIME:
        *params = nlCurrentContext->elapsed_time;
        return;
    default:
        if (!get_parameter(pname, params))
            nl_assert_not_reached();
    }
}

namespace
{

void set_enabled(NLenum pname, NLboolean enabled)
{
    // Row normalisation may change in any state except inside a row. It is read in end_row, so a
    // change between rows applies from the next row on.
    nl_assert(nlCurrentContext->state != NL_STATE_ROW);
    if (pname != NL_NORMALIZE_ROWS)
        nl_assert_not_reached();
    nlCurrentContext->normalize_rows = enabled;
}

} // namespace

void nlEnable(NLenum pname)
{
    set_enabled(pname, NL_TRUE);
}

void nlDisable(NLenum pname)
{
    set_enabled(pname, NL_FALSE);
}

NLboolean nlIsEnabled(NLenum pname)
{
    if (pname != NL_NORMALIZE_ROWS)
        nl_assert_not_reached();
    return nlCurrentContext->normalize_rows;
}

void nlSetFunction(NLenum pname, NLfunc param)
{
    NLContextStruct *c = nlCurrentContext;
    switch (pname) {
    case NL_FUNC_SOLVER:
        c->solver_func = reinterpret_cast<NLSolverFunc>(param);
        break;
    case NL_FUNC_MATRIX:
        c->matrix_vector_prod = reinterpret_cast<NLMatrixFunc>(param);
        // Installing a matrix product also switches the solver code to NL_SOLVER_USER. It also
        // stops nlSolve from building the packed matrix, because the slot no longer holds the
        // default product.
        c->solver = NL_SOLVER_USER;
        break;
    case NL_FUNC_PRECONDITIONER:
        c->precond_vector_prod = reinterpret_cast<NLMatrixFunc>(param);
        c->preconditioner = NL_PRECOND_USER;
        break;
    default:
        nl_assert_not_reached();
    }
}

void nlGetFunction(NLenum pname, NLfunc *param)
{
    const NLContextStruct *c = nlCurrentContext;
    switch (pname) {
    case NL_FUNC_SOLVER:
        *param = reinterpret_cast<NLfunc>(c->solver_func);
        break;
    case NL_FUNC_MATRIX:
        *param = reinterpret_cast<NLfunc>(c->matrix_vector_prod);
        break;
    case NL_FUNC_PRECONDITIONER:
        *param = reinterpret_cast<NLfunc>(c->precond_vector_prod);
        break;
    default:
        nl_assert_not_reached();
    }
}

// ---- variables

namespace
{

// Checks the index against the declared count. The array itself exists only from begin_system on,
// which is why the getters reject the initial state.
NLVariable *variable_at(NLuint index)
{
    nl_assert(index < nlCurrentContext->nb_variables);
    return &nlCurrentContext->variable[index];
}

} // namespace

// Values can be set only between nlBegin(NL_SYSTEM) and nlBegin(NL_MATRIX). begin_matrix copies
// them into x as the starting guess and nlCoefficient reads locked ones, so later values would
// reach neither.
void nlSetVariable(NLuint index, NLdouble value)
{
    check_state(NL_STATE_SYSTEM);
    variable_at(index)->value = value;
}

NLdouble nlGetVariable(NLuint index)
{
    nl_assert(nlCurrentContext->state != NL_STATE_INITIAL);
    return variable_at(index)->value;
}

// Locking is closed once the matrix begins, because begin_matrix fixes the numbering of free
// variables.
void nlLockVariable(NLuint index)
{
    check_state(NL_STATE_SYSTEM);
    variable_at(index)->locked = NL_TRUE;
}

void nlUnlockVariable(NLuint index)
{
    check_state(NL_STATE_SYSTEM);
    variable_at(index)->locked = NL_FALSE;
}

NLboolean nlVariableIsLocked(NLuint index)
{
    nl_assert(nlCurrentContext->state != NL_STATE_INITIAL);
    return variable_at(index)->locked;
}

// ---- the system

namespace
{

void begin_system()
{
    transition(NL_STATE_INITIAL, NL_STATE_SYSTEM);
    NLContextStruct *c = nlCurrentContext;
    nl_assert(nlCurrentContext->nb_variables > 0);
    // Every variable starts unlocked at 0.0.
    c->variable = new NLVariable[c->nb_variables];
    for (uint32_t i = 0; i < c->nb_variables; ++i)
        c->variable[i] = {0.0, NL_FALSE, 0};
    c->alloc_variable = NL_TRUE;
}

// For these codes no solver exists, so begin_matrix asks for plain row storage for them, with
// neither columns nor symmetry.
bool has_no_solver(NLenum solver)
{
    return solver == NL_SUPERLU_EXT || solver == NL_PERM_SUPERLU_EXT ||
           solver == NL_SYMMETRIC_SUPERLU_EXT;
}

void begin_matrix()
{
    transition(NL_STATE_SYSTEM, NL_STATE_MATRIX);
    NLContextStruct *c = nlCurrentContext;
    uint32_t n = 0;
    for (uint32_t i = 0; i < c->nb_variables; ++i) {
        NLVariable &v = c->variable[i];
        // Free variables are numbered densely in declaration order. For example, with 4 variables
        // and variable 1 locked the indices are 0, -1, 1, 2, and n is 3.
        v.index = v.locked ? -1 : static_cast<int32_t>(n++);
    }
    c->n = n;
    // AᵀA is always symmetric, so least squares forces symmetric storage, unless the solver code
    // is one that has_no_solver picks out.
    if (c->least_squares)
        c->symmetric = NL_TRUE;

    uint32_t storage = NL_MATRIX_STORE_ROWS;
    // SSOR walks columns as well as rows, so that preconditioner adds column storage.
    if (!has_no_solver(c->solver)) {
        if (c->preconditioner == NL_PRECOND_SSOR)
            storage |= NL_MATRIX_STORE_COLUMNS;
        if (c->symmetric)
            storage |= NL_MATRIX_STORE_SYMMETRIC;
    }
    nlSparseMatrixConstruct(&c->M, n, n, storage);
    c->alloc_M = NL_TRUE;
    // x starts from the free variables' values as the solver's starting guess. b starts at zero
    // and is built up row by row.
    c->x = new double[n]();
    c->alloc_x = NL_TRUE;
    c->b = new double[n]();
    c->alloc_b = NL_TRUE;
    for (uint32_t i = 0; i < c->nb_variables; ++i) {
        const NLVariable &v = c->variable[i];
        if (!v.locked)
            c->x[v.index] = v.value;
    }
    // Fresh, empty row buffers. Their alloc_ flags let nlDeleteContext free them even if
    // nlEnd(NL_MATRIX) is never reached.
    c->af = NLRowColumn();
    c->al = NLRowColumn();
    c->xl = NLRowColumn();
    c->alloc_af = c->alloc_al = c->alloc_xl = NL_TRUE;
    c->current_row = 0;
}

void begin_row()
{
    transition(NL_STATE_MATRIX, NL_STATE_ROW);
    // All three buffers are emptied before each row. xl must stay in step with al, so both start
    // together.
    nlRowColumnZero(&nlCurrentContext->af);
    nlRowColumnZero(&nlCurrentContext->al);
    nlRowColumnZero(&nlCurrentContext->xl);
}

// c := s / |row| under normalisation, else s. A row with no non-zero
// coefficient has no norm and keeps its scaling.
double row_scale_factor(const NLContextStruct *c)
{
    // Example: with normalisation on, scaling 1 and coefficients 3 and 4 (free or locked), the
    // norm is 5 and the factor is 0.2. Coefficients appended twice for one variable count as two
    // entries in the norm.
    double s = c->row_scaling;
    if (!c->normalize_rows)
        return s;
    double norm2 = 0.0;
    for (uint32_t k = 0; k < c->af.size; ++k)
        norm2 += c->af.coeff[k].value * c->af.coeff[k].value;
    for (uint32_t k = 0; k < c->al.size; ++k)
        norm2 += c->al.coeff[k].value * c->al.coeff[k].value;
    return norm2 > 0.0 ? s / std::sqrt(norm2) : s;
}

// Sum of the locked coefficients times the locked values.
double locked_sum(const NLContextStruct *c)
{
    // al and xl are appended together in nlCoefficient, so position k pairs a locked coefficient
    // with that variable's value.
    double sum = 0.0;
    for (uint32_t k = 0; k < c->al.size; ++k)
        sum += c->al.coeff[k].value * c->xl.coeff[k].value;
    return sum;
}

void end_row()
{
    transition(NL_STATE_ROW, NL_STATE_MATRIX);
    NLContextStruct *c = nlCurrentContext;
    NLRowColumn &af = c->af;
    double scale = row_scale_factor(c);
    // Free coefficients, locked coefficients and the right-hand side are all scaled by the same
    // factor, so the row's equation keeps its solution.
    for (uint32_t k = 0; k < af.size; ++k)
        af.coeff[k].value *= scale;
    for (uint32_t k = 0; k < c->al.size; ++k)
        c->al.coeff[k].value *= scale;
    double r = c->right_hand_side * scale;

    if (c->least_squares) {
        // The row's contribution to the normal equations AᵀA x = Aᵀr.
        for (uint32_t i = 0; i < af.size; ++i)
            for (uint32_t j = 0; j < af.size; ++j)
                nlSparseMatrixAdd(&c->M, af.coeff[i].index, af.coeff[j].index,
                                  af.coeff[i].value * af.coeff[j].value);
        // The row reads free·x = r − L, where L is the locked sum. Example: 2·x0 + 1·(locked 3) =
        // 7 adds 4 to M(0,0) and 2·4 = 8 to b[0], which gives x0 = 2.
        double S = -r + locked_sum(c);
        for (uint32_t k = 0; k < af.size; ++k)
            c->b[af.coeff[k].index] -= af.coeff[k].value * S;
    } else {
        // One row per free variable: a further row has nowhere to go.
        nl_assert(nlCurrentContext->current_row < nlCurrentContext->n);
        // Each free index of this row is a column of matrix row current_row. Repeated coefficients
        // for one variable accumulate in nlSparseMatrixAdd.
        for (uint32_t k = 0; k < af.size; ++k)
            nlSparseMatrixAdd(&c->M, c->current_row, af.coeff[k].index, af.coeff[k].value);
        // From free·x + r + L = 0. The row's free terms must equal −r − L.
        c->b[c->current_row] = -r - locked_sum(c);
    }
    c->current_row++;
    // The right-hand side and scaling are per row: each is reset after use, so a row without
    // nlRowParameterd gets 0 and 1.
    c->right_hand_side = 0.0;
    c->row_scaling = 1.0;
}

void end_matrix()
{
    transition(NL_STATE_MATRIX, NL_STATE_MATRIX_CONSTRUCTED);
    NLContextStruct *c = nlCurrentContext;
    // The row buffers are no longer needed once the matrix is built. Clearing sets them to null,
    // so the delete that follows frees nothing twice.
    nlRowColumnClear(&c->af);
    nlRowColumnClear(&c->al);
    nlRowColumnClear(&c->xl);
    // A square system needs exactly one row per free variable. Fewer rows also abort here.
    if (!c->least_squares)
        nl_assert(nlCurrentContext->current_row == nlCurrentContext->n);
}

} // namespace

void nlBegin(NLenum primitive)
{
    switch (primitive) {
    case NL_SYSTEM:
        begin_system();
        break;
    case NL_MATRIX:
        begin_matrix();
        break;
    case NL_ROW:
        begin_row();
        break;
    default:
        nl_assert_not_reached();
    }
}

void nlEnd(NLenum primitive)
{
    switch (primitive) {
    case NL_SYSTEM:
        // Closing the system only advances the state. All the work was done when the matrix ended.
        transition(NL_STATE_MATRIX_CONSTRUCTED, NL_STATE_SYSTEM_CONSTRUCTED);
        break;
    case NL_MATRIX:
        end_matrix();
        break;
    case NL_ROW:
        end_row();
        break;
    default:
        nl_assert_not_reached();
    }
}

void nlRowParameterd(NLenum pname, NLdouble param)
{
    // Row parameters are accepted only between rows. Codes other than the two below are ignored
    // without a message.
    check_state(NL_STATE_MATRIX);
    if (pname == NL_RIGHT_HAND_SIDE)
        nlCurrentContext->right_hand_side = param;
    else if (pname == NL_ROW_SCALING)
        nlCurrentContext->row_scaling = param;
}

// Integer values go through the double version unchanged.
void nlRowParameteri(NLenum pname, NLint param)
{
    nlRowParameterd(pname, param);
}

void nlCoefficient(NLuint index, NLdouble value)
{
    check_state(NL_STATE_ROW);
    NLContextStruct *c = nlCurrentContext;
    const NLVariable &v = *variable_at(index);
    if (v.locked) {
        // A locked coefficient's index is never read. Its pairing with xl by position is what
        // matters, and xl records the variable's value as it is now, which can no longer change.
        nlRowColumnAppend(&c->al, 0, value);
        nlRowColumnAppend(&c->xl, 0, v.value);
    } else {
        nlRowColumnAppend(&c->af, static_cast<uint32_t>(v.index), value);
    }
}

NLboolean nlSolve(void)
{
    // Only one solve per assembled system: the state becomes NL_STATE_SOLVED afterwards, and
    // nothing shown here leads from that state back to this one.
    check_state(NL_STATE_SYSTEM_CONSTRUCTED);
    NLContextStruct *c = nlCurrentContext;
    auto start = std::chrono::steady_clock::now();
    // The iterations spend their time in the products: the default product
    // reads the matrix packed rather than row by row from the heap.
    if (c->matrix_vector_prod == nlMatrixVectorProd_default)
        nlPackedMatrixBuild(&c->M, &c->packed);
    // The solver slot works on the current context's x, b and matrix product, and its result is
    // passed back unchanged.
    NLboolean result = c->solver_func();
    // Emptying packed frees it and sends any later default product back to the row store.
    c->packed = NLPackedMatrix();
    // The measured time includes building the packed matrix as well as the solve itself.
    c->elapsed_time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    nl_assert(nlCurrentContext->alloc_x);
    nl_assert(nlCurrentContext->alloc_variable);
    // Only free variables receive solution values. Locked ones keep the values they were set to.
    for (uint32_t i = 0; i < c->nb_variables; ++i) {
        NLVariable *v = &c->variable[i];
        if (v->locked)
            continue;
        nl_assert_text(static_cast<uint32_t>(v->index) < nlCurrentContext->n,
                       "v->index < nlCurrentContext->n");
        v->value = c->x[v->index];
    }
    c->state = NL_STATE_SOLVED;
    return result;
}
