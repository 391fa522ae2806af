// Peers of `qvutil validate`: an npm validator over one file of numbers, the
// same output as ours ("line<TAB>OK|ERRO").
const fs = require('fs');
const [, , pkg, kind, file] = process.argv;
const modules = require('path').join(__dirname, '..', '..', 'tests', 'npm', 'node_modules');
let check;
if (pkg === 'cpf-cnpj-validator') {
  const m = require(modules + '/cpf-cnpj-validator');
  const v = kind === 'cpf' ? m.cpf : m.cnpj;
  check = (s) => v.isValid(s);
} else {
  const m = require(modules + '/@brazilian-utils/brazilian-utils');
  check = kind === 'cpf' ? m.isValidCPF : m.isValidCNPJ;
}
const lines = fs.readFileSync(file, 'utf8').split('\n');
const out = [];
let all = true;
for (const l of lines) {
  if (!l) continue;
  const ok = check(l.trim());
  all = all && ok;
  out.push(l + (ok ? '\tOK' : '\tERRO'));
}
process.stdout.write(out.join('\n') + '\n');
process.exitCode = all ? 0 : 1;
