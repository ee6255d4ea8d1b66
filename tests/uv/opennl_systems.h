// opennl_systems.h: linear systems for the solver tests, fed to the solver
// through its interface and solved densely in the test for comparison.
#pragma once

#include "uv/opennl.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace nl_test
{

using Row = std::vector<std::pair<int, double>>; // (variable, coefficient)

// Square mode: each row is  sum a x + rhs = 0, one row per free variable.
// Least-squares mode: each row is  sum a x = rhs  in the least-squares sense.
struct System {
    int variables = 0;
    bool least_squares = false;
    bool symmetric = false;
    std::vector<Row> rows;
    std::vector<double> rhs;
    std::vector<std::pair<int, double>> locked; // (variable, value)
};

struct Settings {
    NLenum solver = NL_CG;
    NLenum preconditioner = NL_PRECOND_NONE;
    double threshold = 1e-12;
    int max_iterations = 5000;
    int inner_iterations = 5;
};

// Sets up a context and feeds the system up to NL_STATE_SYSTEM_CONSTRUCTED.
// start: the free variables' starting values (empty: all 0).
inline NLContext build(const System &s, const Settings &settings,
                       const std::vector<double> &start = {})
{
    NLContext context = nlNewContext();
    nlSolverParameteri(NL_NB_VARIABLES, s.variables);
    nlSolverParameteri(NL_LEAST_SQUARES, s.least_squares);
    nlSolverParameteri(NL_SYMMETRIC, s.symmetric);
    nlSolverParameteri(NL_SOLVER, static_cast<NLint>(settings.solver));
    nlSolverParameteri(NL_PRECONDITIONER, static_cast<NLint>(settings.preconditioner));
    nlSolverParameterd(NL_THRESHOLD, settings.threshold);
    nlSolverParameteri(NL_MAX_ITERATIONS, settings.max_iterations);
    nlSolverParameteri(NL_INNER_ITERATIONS, settings.inner_iterations);
    nlBegin(NL_SYSTEM);
    for (size_t i = 0; i < start.size(); ++i)
        nlSetVariable(static_cast<NLuint>(i), start[i]);
    for (const auto &[variable, value] : s.locked) {
        nlSetVariable(variable, value);
        nlLockVariable(variable);
    }
    nlBegin(NL_MATRIX);
    for (size_t r = 0; r < s.rows.size(); ++r) {
        nlRowParameterd(NL_RIGHT_HAND_SIDE, s.rhs[r]);
        nlBegin(NL_ROW);
        for (const auto &[variable, a] : s.rows[r])
            nlCoefficient(variable, a);
        nlEnd(NL_ROW);
    }
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    return context;
}

inline std::vector<double> variable_values(int count)
{
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = nlGetVariable(i);
    return values;
}

// Gaussian elimination with partial pivoting on a small dense system.
inline std::vector<double> dense_solve(std::vector<std::vector<double>> A, std::vector<double> b)
{
    size_t n = b.size();
    for (size_t k = 0; k < n; ++k) {
        size_t pivot = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(A[i][k]) > std::fabs(A[pivot][k]))
                pivot = i;
        std::swap(A[k], A[pivot]);
        std::swap(b[k], b[pivot]);
        for (size_t i = k + 1; i < n; ++i) {
            double f = A[i][k] / A[k][k];
            for (size_t j = k; j < n; ++j)
                A[i][j] -= f * A[k][j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    for (size_t k = n; k-- > 0;) {
        double sum = b[k];
        for (size_t j = k + 1; j < n; ++j)
            sum -= A[k][j] * x[j];
        x[k] = sum / A[k][k];
    }
    return x;
}

// The exact solution over all variables (locked ones at their values),
// worked out densely: the square system directly, the least-squares one
// through its normal equations.
inline std::vector<double> reference_solution(const System &s)
{
    std::vector<int> free_index(s.variables, 0);
    std::vector<double> value(s.variables, 0.0);
    for (const auto &[variable, v] : s.locked) {
        free_index[variable] = -1;
        value[variable] = v;
    }
    int n = 0;
    for (int &index : free_index)
        if (index == 0)
            index = n++;

    // The rows over the free variables, with the locked part moved across:
    // C x = d.
    std::vector<std::vector<double>> C;
    std::vector<double> d;
    for (size_t r = 0; r < s.rows.size(); ++r) {
        std::vector<double> row(n, 0.0);
        double target = s.least_squares ? s.rhs[r] : -s.rhs[r];
        for (const auto &[variable, a] : s.rows[r]) {
            if (free_index[variable] < 0)
                target -= a * value[variable];
            else
                row[free_index[variable]] += a;
        }
        C.push_back(row);
        d.push_back(target);
    }
    std::vector<double> x;
    if (s.least_squares) {
        std::vector<std::vector<double>> N(n, std::vector<double>(n, 0.0));
        std::vector<double> rhs(n, 0.0);
        for (size_t r = 0; r < C.size(); ++r)
            for (int i = 0; i < n; ++i) {
                rhs[i] += C[r][i] * d[r];
                for (int j = 0; j < n; ++j)
                    N[i][j] += C[r][i] * C[r][j];
            }
        x = dense_solve(N, rhs);
    } else {
        x = dense_solve(C, d);
    }
    for (int i = 0; i < s.variables; ++i)
        if (free_index[i] >= 0)
            value[i] = x[free_index[i]];
    return value;
}

// A random sparse square system over n free variables plus one locked one
// (the last), diagonally dominant: symmetric positive definite when asked,
// else with independent entries above and below the diagonal.
inline System random_square(int n, bool symmetric, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::bernoulli_distribution present(0.3);
    std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            if (!present(random))
                continue;
            A[i][j] = unit(random);
            A[j][i] = symmetric ? A[i][j] : unit(random);
        }
    System s;
    s.variables = n + 1;
    s.symmetric = symmetric;
    s.locked = {{n, 0.75}};
    for (int i = 0; i < n; ++i) {
        double off = 0.0;
        for (int j = 0; j < n; ++j)
            off += j == i ? 0.0 : std::fabs(A[i][j]);
        A[i][i] = off + 0.5 + 0.5 * std::fabs(unit(random));
        Row row;
        for (int j = 0; j < n; ++j)
            if (A[i][j] != 0.0)
                row.push_back({j, A[i][j]});
        row.push_back({n, unit(random)});
        s.rows.push_back(row);
        s.rhs.push_back(unit(random));
    }
    return s;
}

// A random overdetermined system: m rows of a few coefficients over n
// variables, two of them locked. Row r always names variable r mod n, so
// every free variable is covered.
inline System random_least_squares(int m, int n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, n - 1);
    System s;
    s.variables = n;
    s.least_squares = true;
    s.locked = {{1, 0.5}, {n - 2, -1.25}};
    for (int r = 0; r < m; ++r) {
        Row row = {{r % n, 1.0 + std::fabs(unit(random))}};
        for (int k = 0; k < 3; ++k)
            row.push_back({pick(random), unit(random)});
        s.rows.push_back(row);
        s.rhs.push_back(2.0 * unit(random));
    }
    return s;
}

} // namespace nl_test
