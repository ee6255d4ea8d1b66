// Tests of the solver's interface: defaults and parameters, function slots,
// the assembly of rows into the sparse matrix and right-hand side, the
// storage it chooses, and the fatal reports of misuse.
#include "uv/opennl.h"
#include "uv/opennl_private.h"
#include "uv/opennl_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Entries = std::vector<std::pair<uint32_t, double>>;

// Copies a stored row or column's (index, value) pairs in the order they are held, so comparisons
// check the order of entries as well as their values.
Entries entries(const NLRowColumn &row)
{
    Entries result;
    for (uint32_t k = 0; k < row.size; ++k)
        result.push_back({row.coeff[k].index, row.coeff[k].value});
    return result;
}

// A new context becomes the current one. Its defaults are read back through the getters, and then
// each setter is shown to reach only its own field, with int and double forms converted both ways.
TEST(OpenNL, NewContextDefaultsAndParameters)
{
    NLContext context = nlNewContext();
    EXPECT_EQ(nlGetCurrent(), context);
    NLint i = -1;
    NLdouble d = -1;
    NLboolean flag = NL_TRUE;
    nlGetIntergerv(NL_SOLVER, &i);
    EXPECT_EQ(i, NL_BICGSTAB);
    nlGetIntergerv(NL_PRECONDITIONER, &i);
    EXPECT_EQ(i, NL_PRECOND_NONE);
    nlGetIntergerv(NL_MAX_ITERATIONS, &i);
    EXPECT_EQ(i, 100);
    nlGetDoublev(NL_THRESHOLD, &d);
    EXPECT_EQ(d, 1e-6);
    nlGetDoublev(NL_OMEGA, &d);
    EXPECT_EQ(d, 1.5);
    // Reading the double omega of 1.5 through the integer getter gives 1.
    nlGetIntergerv(NL_OMEGA, &i);
    EXPECT_EQ(i, 1);
    nlGetBooleanv(NL_LEAST_SQUARES, &flag);
    EXPECT_EQ(flag, NL_FALSE);
    EXPECT_EQ(nlIsEnabled(NL_NORMALIZE_ROWS), NL_FALSE);
    // No extension is available, so asking for SUPERLU answers NL_FALSE.
    EXPECT_EQ(nlInitExtension("SUPERLU"), NL_FALSE);
    // The inner iteration count has no getter; the death test below shows that asking for it ends
    // the program. So the field is read directly.
    EXPECT_EQ(nlCurrentContext->inner_iterations, 5u);

    // each parameter sets its own field only; the double form converts
    nlSolverParameteri(NL_INNER_ITERATIONS, 7);
    nlSolverParameteri(NL_SYMMETRIC, NL_TRUE);
    nlGetBooleanv(NL_SYMMETRIC, &flag);
    EXPECT_EQ(flag, NL_TRUE);
    // The double setter clears the flag with 0.0, just as the integer form sets it.
    nlSolverParameterd(NL_SYMMETRIC, 0.0);
    nlGetBooleanv(NL_SYMMETRIC, &flag);
    EXPECT_EQ(flag, NL_FALSE);
    nlSolverParameteri(NL_SYMMETRIC, NL_FALSE);
    // Setting NL_SYMMETRIC twice left the inner iteration count of 7 untouched.
    EXPECT_EQ(nlCurrentContext->inner_iterations, 7u);
    nlSolverParameterd(NL_MAX_ITERATIONS, 42.0);
    nlGetIntergerv(NL_MAX_ITERATIONS, &i);
    EXPECT_EQ(i, 42);
    nlSolverParameteri(NL_OMEGA, 2);
    nlGetDoublev(NL_OMEGA, &d);
    EXPECT_EQ(d, 2.0);
    nlEnable(NL_NORMALIZE_ROWS);
    EXPECT_EQ(nlIsEnabled(NL_NORMALIZE_ROWS), NL_TRUE);
    nlDisable(NL_NORMALIZE_ROWS);
    EXPECT_EQ(nlIsEnabled(NL_NORMALIZE_ROWS), NL_FALSE);

    // Deleting the current context leaves no context current.
    nlDeleteContext(context);
    EXPECT_EQ(nlGetCurrent(), nullptr);
}

// A solver slot of the caller's: nlSolve runs it, copies x into the free
// variables and answers its result.
NLboolean fill_with_42()
{
    // Writes every entry of the solver's x, whose length is the count of free variables. Returning
    // NL_FALSE lets the test see that nlSolve passes the slot's answer through.
    for (uint32_t i = 0; i < nlCurrentContext->n; ++i)
        nlCurrentContext->x[i] = 42.0;
    return NL_FALSE;
}

// Has the shape of a matrix-vector product. It is installed in the matrix and preconditioner
// slots, but this test only reads those slots back.
void doubling(const double *x, double *y)
{
    for (uint32_t i = 0; i < nlCurrentContext->n; ++i)
        y[i] = 2.0 * x[i];
}

TEST(OpenNL, FunctionSlots)
{
    NLContext context = nlNewContext();
    NLfunc slot = nullptr;
    nlGetFunction(NL_FUNC_MATRIX, &slot);
    EXPECT_EQ(slot, reinterpret_cast<NLfunc>(nlMatrixVectorProd_default));
    nlGetFunction(NL_FUNC_SOLVER, &slot);
    EXPECT_EQ(slot, reinterpret_cast<NLfunc>(nlDefaultSolver));

    nlSetFunction(NL_FUNC_MATRIX, reinterpret_cast<NLfunc>(doubling));
    nlSetFunction(NL_FUNC_PRECONDITIONER, reinterpret_cast<NLfunc>(doubling));
    // After a caller's product and preconditioner are installed, the context reports the user
    // codes instead of its former solver and preconditioner.
    NLint code = 0;
    nlGetIntergerv(NL_SOLVER, &code);
    EXPECT_EQ(code, NL_SOLVER_USER);
    nlGetIntergerv(NL_PRECONDITIONER, &code);
    EXPECT_EQ(code, NL_PRECOND_USER);
    nlGetFunction(NL_FUNC_PRECONDITIONER, &slot);
    EXPECT_EQ(slot, reinterpret_cast<NLfunc>(doubling));

    // Three variables with x1 locked leave two free ones, x0 and x2. Least-squares mode lets the
    // matrix stay empty, while square mode demands one row per free variable.
    nlSetFunction(NL_FUNC_SOLVER, reinterpret_cast<NLfunc>(fill_with_42));
    nlSolverParameteri(NL_NB_VARIABLES, 3);
    nlSolverParameteri(NL_LEAST_SQUARES, NL_TRUE);
    nlBegin(NL_SYSTEM);
    nlSetVariable(1, -1.0);
    nlLockVariable(1);
    EXPECT_TRUE(nlVariableIsLocked(1));
    // Locking and then unlocking leaves x2 free, so the slot's 42 reaches it.
    nlLockVariable(2);
    nlUnlockVariable(2);
    EXPECT_FALSE(nlVariableIsLocked(2));
    nlBegin(NL_MATRIX);
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    EXPECT_EQ(nlSolve(), NL_FALSE);
    // The slot's 42 lands in the two free variables; the locked x1 keeps its -1.
    EXPECT_EQ(nl_test::variable_values(3), (std::vector<double>{42.0, -1.0, 42.0}));
    nlDeleteContext(context);
}

// The negated comparison makes a NaN count as a mismatch. The tolerance of 1e-14 is absolute.
bool values_close(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-14))
            return false;
    return true;
}

// Same indices in the same order, values within rounding.
bool entries_close(const std::vector<Entries> &a, const std::vector<Entries> &b)
{
    // Outer lengths must match before any row is compared.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (a[i][k].first != b[i][k].first ||
                !(std::fabs(a[i][k].second - b[i][k].second) <= 1e-14))
                return false;
    }
    return true;
}

// One row: its coefficients, right-hand side and scaling.
void row(const std::vector<std::pair<int, double>> &coefficients, double rhs, double scaling = 1.0)
{
    // The scaling is passed only when it differs from 1. The scaling case below shows that it
    // lasts for a single row.
    nlRowParameterd(NL_RIGHT_HAND_SIDE, rhs);
    if (scaling != 1.0)
        nlRowParameterd(NL_ROW_SCALING, scaling);
    nlBegin(NL_ROW);
    for (const auto &[variable, a] : coefficients)
        nlCoefficient(variable, a);
    nlEnd(NL_ROW);
}

// Hand-worked rows and what they leave in the matrix (rows in the order the
// entries arrived, the diagonal) and the right-hand side.
TEST(OpenNL, RowsAssembleIntoMatrixAndRightHandSide)
{
    // Field matrix holds the stored rows, diag the diagonal and b the right-hand side, all over
    // the free variables only.
    struct Case {
        const char *name;
        bool least_squares;
        bool normalize;
        std::vector<std::pair<int, double>> locked;
        std::function<void()> rows;
        std::vector<Entries> matrix;
        std::vector<double> diag;
        std::vector<double> b;
    };
    const Case cases[] = {
        // (2 + 3) x0 + x1 = 4 with x0 named twice: all four products of the
        // pair; only the lower triangle is kept
        {"least squares, variable named twice",
         true,
         false,
         {},
         [] {
             // Here b is the merged coefficients times the rhs: 5·4 = 20 and 1·4 = 4.
             row({{0, 2.0}, {0, 3.0}, {1, 1.0}}, 4.0);
         },
         {{{0, 25.0}}, {{0, 5.0}, {1, 1.0}}},
         {25.0, 1.0},
         {20.0, 4.0}},
        // x0 + 3 x1 = 1 with x1 locked at 2: x0 = -5
        {"least squares, locked variable",
         true,
         false,
         {{1, 2.0}},
         [] {
             // The locked term moves across, 1 - 3·2 = -5, and is then multiplied by x0's
             // coefficient 1.
             row({{0, 1.0}, {1, 3.0}}, 1.0);
         },
         {{{0, 1.0}}},
         {1.0},
         {-5.0}},
        // (3 x0 + 4 x1 = 10) / 5
        {"least squares, normalised",
         true,
         true,
         {},
         [] {
             // The row's norm is 5, giving (0.6, 0.8) = 2. The products are 0.36, 0.48 and 0.64,
             // and b is 0.6·2 and 0.8·2.
             row({{0, 3.0}, {1, 4.0}}, 10.0);
         },
         {{{0, 0.36}}, {{0, 0.48}, {1, 0.64}}},
         {0.36, 0.64},
         {1.2, 1.6}},
        // rows as given, right-hand side negated; variable named twice
        {"square",
         false,
         false,
         {},
         [] {
             // The repeated x0 merges into the entry made by its first mention: 2 + 3 = 5 stays in
             // front of x1.
             row({{0, 2.0}, {1, 1.0}, {0, 3.0}}, 4.0);
             row({{1, 1.0}, {0, -1.0}}, 0.5);
         },
         {{{0, 5.0}, {1, 1.0}}, {{1, 1.0}, {0, -1.0}}},
         {5.0, 1.0},
         {-4.0, -0.5}},
        // the locked part joins the right-hand side
        {"square, locked variable",
         false,
         false,
         {{0, 3.0}},
         [] {
             // With x0 = 3, the row 2 x0 + 4 x1 + 1 = 0 keeps 4 x1 and gives b = -1 - 2·3 = -7.
             row({{0, 2.0}, {1, 4.0}}, 1.0);
         },
         {{{0, 4.0}}},
         {4.0},
         {-7.0}},
        // scaling applies to one row, then returns to 1
        {"square, row scaling",
         false,
         false,
         {},
         [] {
             // A scale of 2 multiplies both the coefficient and the rhs: 2 and -2·3 = -6.
             row({{0, 1.0}}, 3.0, 2.0);
             row({{1, 1.0}}, 3.0);
         },
         {{{0, 2.0}}, {{1, 1.0}}},
         {2.0, 1.0},
         {-6.0, -3.0}},
        // a row without a non-zero coefficient keeps its scale, not NaN
        {"square, normalised zero row",
         false,
         true,
         {},
         [] {
             // A zero coefficient is still stored as an entry. The second row is divided by its
             // norm 2: 1 and -4/2 = -2.
             row({{0, 0.0}}, 3.0);
             row({{1, 2.0}}, 4.0);
         },
         {{{0, 0.0}}, {{1, 1.0}}},
         {0.0, 1.0},
         {-3.0, -2.0}},
        // another code among the row parameters does nothing
        {"square, other row parameter",
         false,
         false,
         {},
         [] {
             // NL_THRESHOLD and NL_SOLVER given as row parameters leave the rows and the solver
             // settings untouched.
             nlRowParameterd(NL_THRESHOLD, 5.0);
             nlRowParameteri(NL_SOLVER, 5);
             row({{0, 1.0}}, 0.0);
             row({{1, 1.0}}, 0.0);
         },
         {{{0, 1.0}}, {{1, 1.0}}},
         {1.0, 1.0},
         {0.0, 0.0}},
    };
    // Each case gets its own fresh context, so no row or lock leaks into the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NLContext context = nlNewContext();
        nlSolverParameteri(NL_NB_VARIABLES, 2);
        nlSolverParameteri(NL_LEAST_SQUARES, c.least_squares);
        if (c.normalize)
            nlEnable(NL_NORMALIZE_ROWS);
        nlBegin(NL_SYSTEM);
        for (const auto &[variable, value] : c.locked) {
            nlSetVariable(variable, value);
            nlLockVariable(variable);
        }
        nlBegin(NL_MATRIX);
        c.rows();
        nlEnd(NL_MATRIX);
        nlEnd(NL_SYSTEM);
        const NLSparseMatrix &M = nlCurrentContext->M;
        // M.m counts the free variables, which here equals the diagonal's length.
        ASSERT_EQ(M.m, c.diag.size());
        std::vector<Entries> matrix;
        for (uint32_t i = 0; i < M.m; ++i)
            matrix.push_back(entries(M.row[i]));
        EXPECT_PRED2(entries_close, matrix, c.matrix);
        EXPECT_PRED2(values_close, std::vector<double>(M.diag, M.diag + M.m), c.diag);
        EXPECT_PRED2(values_close,
                     std::vector<double>(nlCurrentContext->b, nlCurrentContext->b + M.m), c.b);
        nlDeleteContext(context);
    }
}

// The storage follows the solver, the preconditioner and the modes; least
// squares forces symmetry. The product over symmetric storage stands for the
// whole matrix.
TEST(OpenNL, StorageAndProduct)
{
    struct Case {
        NLenum solver;
        NLenum preconditioner;
        bool least_squares;
        bool symmetric;
        uint32_t storage;
    };
    const uint32_t rows = NL_MATRIX_STORE_ROWS, columns = NL_MATRIX_STORE_COLUMNS,
                   symmetric = NL_MATRIX_STORE_SYMMETRIC;
    // The cases show that SSOR adds column storage, least squares or a symmetric setting adds
    // symmetric storage, and the SUPERLU codes keep bare rows.
    const Case cases[] = {
        {NL_CG, NL_PRECOND_NONE, false, false, rows},
        {NL_CG, NL_PRECOND_JACOBI, true, false, rows | symmetric},
        {NL_CG, NL_PRECOND_SSOR, false, true, rows | columns | symmetric},
        {NL_GMRES, NL_PRECOND_SSOR, true, false, rows | columns | symmetric},
        {NL_SUPERLU_EXT, NL_PRECOND_SSOR, true, true, rows},
        {NL_SYMMETRIC_SUPERLU_EXT, NL_PRECOND_NONE, false, true, rows},
    };
    // 2 x0 - x1 = 1, -x0 + 3 x1 = 2: lower triangle {2}, {-1, 3}
    nl_test::System s;
    s.variables = 2;
    s.rows = {{{0, 2.0}, {1, -1.0}}, {{0, -1.0}, {1, 3.0}}};
    // Square mode reads each row as sum a x + rhs = 0, so -1 and -2 put the equations' 1 and 2 on
    // the right.
    s.rhs = {-1.0, -2.0};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.solver << " " << c.preconditioner);
        s.least_squares = c.least_squares;
        s.symmetric = c.symmetric;
        // The Settings brace list fills the solver and preconditioner; the threshold and iteration
        // limits keep their defaults.
        NLContext context = nl_test::build(s, {c.solver, c.preconditioner});
        const NLSparseMatrix &M = nlCurrentContext->M;
        EXPECT_EQ(M.storage, c.storage);
        // Least squares would store the normal matrix instead of these rows, so the product is
        // checked only in square mode.
        if (!c.least_squares) {
            // With x = (1, 10): 2·1 - 1·10 = -8 and -1·1 + 3·10 = 29. Symmetric storage must
            // supply the upper -1 from its lower entry.
            double x[2] = {1.0, 10.0}, y[2];
            nlMatrixVectorProd_default(x, y);
            EXPECT_EQ(y[0], -8.0);
            EXPECT_EQ(y[1], 29.0);
            EXPECT_EQ(nlSparseMatrixNNZ(&M), (c.storage & symmetric) ? 3u : 4u);
            // The packed rows that a solve multiplies with hold both triangles.
            NLPackedMatrix packed;
            // The packed form is built from whichever storage M holds and must give the same
            // product.
            nlPackedMatrixBuild(&M, &packed);
            double packed_y[2];
            nlPackedMatrixMult(&packed, x, packed_y);
            EXPECT_EQ(packed_y[0], -8.0);
            EXPECT_EQ(packed_y[1], 29.0);
        }
        nlDeleteContext(context);
    }
}

// Two hub variables share an equation with each of 40 others, twice over:
// the hubs' row and column grow long. Every stored line holds each index
// once, with the value of the normal matrix worked out densely.
TEST(OpenNL, LongRowsAndColumnsMergeEntries)
{
    // The low hub is index 0 and the high hub index 41. The spokes are 1 to 40 and n is 42.
    const int spokes = 40, hub_low = 0, hub_high = spokes + 1, n = spokes + 2;
    nl_test::System s;
    s.variables = n;
    s.least_squares = true;
    std::vector<std::vector<double>> normal(n, std::vector<double>(n, 0.0));
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 1; k <= spokes; ++k) {
            // Each row is hub_low + k·x_k + hub_high = 0. The second pass repeats it, so every
            // product is added twice and entries must merge.
            nl_test::Row row = {{hub_low, 1.0}, {k, double(k)}, {hub_high, 1.0}};
            s.rows.push_back(row);
            s.rhs.push_back(0.0);
            for (const auto &[i, a] : row)
                for (const auto &[j, b] : row)
                    normal[i][j] += a * b;
        }
    NLContext context = nl_test::build(s, {NL_CG, NL_PRECOND_SSOR});
    NLSparseMatrix &M = nlCurrentContext->M;
    // Stored lines keep only the lower triangle, j ≤ i. For example, spoke row k expects two
    // entries, columns 0 and k, with normal values 2k and 2k².
    auto check_line = [&](const NLRowColumn &line, int fixed, bool is_row) {
        std::vector<bool> seen(n, false);
        int expected_size = 0;
        for (int other = 0; other < n; ++other) {
            int i = is_row ? fixed : other, j = is_row ? other : fixed;
            if (j <= i && normal[i][j] != 0.0)
                ++expected_size;
        }
        EXPECT_EQ(line.size, uint32_t(expected_size)) << fixed;
        for (uint32_t k = 0; k < line.size; ++k) {
            uint32_t other = line.coeff[k].index;
            EXPECT_FALSE(seen[other]) << fixed << " " << other;
            seen[other] = true;
            // Exact equality holds because every value is a sum of small integer products.
            EXPECT_EQ(line.coeff[k].value, is_row ? normal[fixed][other] : normal[other][fixed]);
        }
    };
    for (int i = 0; i < n; ++i) {
        check_line(M.row[i], i, true);
        check_line(M.column[i], i, false);
    }
    // The high hub shares a row with every variable, so its row holds all 42 lower entries; the
    // low hub's column does the same.
    EXPECT_EQ(M.row[hub_high].size, uint32_t(n));
    EXPECT_EQ(M.column[hub_low].size, uint32_t(n));

    // emptied, the long row fills again from the start, in another order
    nlSparseMatrixZero(&M);
    Entries refilled;
    for (int twice = 0; twice < 2; ++twice)
        for (int j = n - 1; j >= 0; --j)
            nlSparseMatrixAdd(&M, hub_high, j, 1.0);
    for (int j = n - 1; j >= 0; --j)
        refilled.push_back({j, 2.0});
    EXPECT_EQ(entries(M.row[hub_high]), refilled);
    nlDeleteContext(context);
}

// EXPECT_DEATH takes a regular expression, and the messages contain brackets, dots and
// parentheses. Each such character gets a backslash so it matches literally.
std::string regex_escaped(const std::string &text)
{
    std::string escaped;
    for (char ch : text) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
            escaped += '\\';
        escaped += ch;
    }
    return escaped;
}

// A context with three variables, in the state named, for misuse.
void context_in(NLenum state, bool least_squares = true)
{
    // Each nlBegin steps one state deeper, and the function returns as soon as the named state is
    // reached. NL_STATE_ROW falls through to an open row.
    nlNewContext();
    nlSolverParameteri(NL_NB_VARIABLES, 3);
    // Least squares is the default so that a row count is never checked unless a case asks for
    // square mode.
    nlSolverParameteri(NL_LEAST_SQUARES, least_squares);
    if (state == NL_STATE_INITIAL)
        return;
    nlBegin(NL_SYSTEM);
    if (state == NL_STATE_SYSTEM)
        return;
    nlBegin(NL_MATRIX);
    if (state == NL_STATE_MATRIX)
        return;
    nlBegin(NL_ROW);
}

// Solves the square system rows x = e0 (not symmetric).
void solve_square(const std::vector<nl_test::Row> &rows, NLenum solver, NLenum preconditioner)
{
    nl_test::System s;
    s.variables = static_cast<int>(rows.size());
    s.rows = rows;
    s.rhs.assign(rows.size(), 0.0);
    // Under the square convention, rhs -1 in row 0 makes the rows times x equal e0.
    s.rhs[0] = -1.0;
    nl_test::build(s, {solver, preconditioner});
    nlSolve();
}

// Misuse ends the program with one line naming the check.
TEST(OpenNLDeathTest, MisuseIsReportedAndAborts)
{
    // The threadsafe style runs each death case in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string failed = "OpenNL assertion failed: ";
    // The regex only has to be found somewhere in the output, so each expected message can stop
    // just before the line number.
    const std::string where = ", file:src/lscmOpenNL, line:";
    const std::string not_reached =
        "OpenNL should not have reached this point: file:src/lscmOpenNL, line:";
    struct Case {
        const char *name;
        std::function<void()> misuse;
        std::string message;
    };
    const Case cases[] = {
        {"matrix before system",
         [] {
             context_in(NL_STATE_INITIAL);
             nlBegin(NL_MATRIX);
         },
         failed + "nlCurrentContext->state == state" + where},
        {"no variables",
         [] {
             nlNewContext();
             nlBegin(NL_SYSTEM);
         },
         failed + "nlCurrentContext->nb_variables > 0" + where},
        {"zero variables",
         [] {
             nlNewContext();
             nlSolverParameteri(NL_NB_VARIABLES, 0);
         },
         failed + "param > 0" + where},
        {"negative threshold",
         [] {
             nlNewContext();
             nlSolverParameterd(NL_THRESHOLD, -1e-9);
         },
         failed + "param >= 0" + where},
        {"omega out of range",
         [] {
             nlNewContext();
             nlSolverParameterd(NL_OMEGA, 2.5);
         },
         "OpenNL range assertion failed: 2.500000 in [ 1.000000 ... 2.000000 ]" + where},
        {"parameter after the system began",
         [] {
             context_in(NL_STATE_SYSTEM);
             nlSolverParameteri(NL_MAX_ITERATIONS, 3);
         },
         failed + "nlCurrentContext->state == state" + where},
        {"read-only parameter",
         [] {
             nlNewContext();
             nlSolverParameteri(NL_USED_ITERATIONS, 1);
         },
         not_reached},
        {"inner iterations are not answered",
         [] {
             NLint i;
             nlNewContext();
             nlGetIntergerv(NL_INNER_ITERATIONS, &i);
         },
         not_reached},
        {"boolean of a number",
         [] {
             NLboolean b;
             nlNewContext();
             nlGetBooleanv(NL_SOLVER, &b);
         },
         not_reached},
        {"enable another code",
         [] {
             nlNewContext();
             nlEnable(NL_SYMMETRIC);
         },
         not_reached},
        {"enable inside a row",
         [] {
             context_in(NL_STATE_ROW);
             nlEnable(NL_NORMALIZE_ROWS);
         },
         failed + "nlCurrentContext->state != NL_STATE_ROW" + where},
        {"unknown function slot",
         [] {
             nlNewContext();
             nlSetFunction(NL_SOLVER, nullptr);
         },
         not_reached},
        {"unknown primitive",
         [] {
             nlNewContext();
             nlBegin(3);
         },
         not_reached},
        {"variable before the system",
         [] {
             context_in(NL_STATE_INITIAL);
             nlGetVariable(0);
         },
         failed + "nlCurrentContext->state != NL_STATE_INITIAL" + where},
        {"variable out of range",
         [] {
             context_in(NL_STATE_SYSTEM);
             nlSetVariable(3, 1.0);
         },
         failed + "index < nlCurrentContext->nb_variables" + where},
        {"lock out of range",
         [] {
             context_in(NL_STATE_SYSTEM);
             nlLockVariable(7);
         },
         failed + "index < nlCurrentContext->nb_variables" + where},
        {"coefficient out of range",
         [] {
             context_in(NL_STATE_ROW);
             nlCoefficient(3, 1.0);
         },
         failed + "index < nlCurrentContext->nb_variables" + where},
        {"coefficient outside a row",
         [] {
             context_in(NL_STATE_MATRIX);
             nlCoefficient(0, 1.0);
         },
         failed + "nlCurrentContext->state == state" + where},
        {"too few square rows",
         [] {
             context_in(NL_STATE_MATRIX, false);
             row({{0, 1.0}}, 0.0);
             // Ending the matrix after one row of three free variables fails the row count check.
             nlEnd(NL_MATRIX);
         },
         failed + "nlCurrentContext->current_row == nlCurrentContext->n" + where},
        {"too many square rows",
         [] {
             context_in(NL_STATE_MATRIX, false);
             // The fourth row, with only three free variables, aborts as soon as it starts.
             for (int i = 0; i < 4; ++i)
                 row({{i % 3, 1.0}}, 0.0);
         },
         failed + "nlCurrentContext->current_row < nlCurrentContext->n" + where},
        {"solving twice",
         [] {
             context_in(NL_STATE_MATRIX);
             nlEnd(NL_MATRIX);
             nlEnd(NL_SYSTEM);
             nlSolve();
             // The first solve moves the context out of the state that nlSolve requires, so the
             // second call fails the state check.
             nlSolve();
         },
         failed + "nlCurrentContext->state == state" + where},
        {"solver without a solver",
         [] {
             // No SUPERLU extension is present (see the default test above), so the dispatch falls
             // through to the unreachable branch.
             solve_square({{{0, 1.0}}}, NL_SUPERLU_EXT, NL_PRECOND_NONE);
         },
         not_reached},
        // x1 = 1, -x0 = 0: the first direction is orthogonal to its shadow
        {"BiCGSTAB breakdown",
         [] {
             solve_square({{{1, 1.0}}, {{0, -1.0}}}, NL_BICGSTAB, NL_PRECOND_NONE);
         },
         failed + "fabs(rTAd)>1e-40" + where},
        {"SSOR without symmetric storage",
         [] {
             // A square system without the symmetric setting gets no symmetric storage, which the
             // SSOR preconditioner checks for.
             solve_square({{{0, 1.0}}}, NL_CG, NL_PRECOND_SSOR);
         },
         failed + "A->storage & NL_MATRIX_STORE_SYMMETRIC" + where},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each misuse runs in a child process, which must die with output matching the escaped
        // message.
        EXPECT_DEATH(c.misuse(), regex_escaped(c.message));
    }
}

} // namespace
