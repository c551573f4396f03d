// Placeholder; the tests arrive with their code.
