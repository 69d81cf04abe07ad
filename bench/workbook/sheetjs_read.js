// SheetJS, as a page would use it: the first sheet's data rows as JSON text, one object
// per row keyed by the headings. Prints the same line as xlsx_bench.
// Usage: node sheetjs_read.js SHEETJS_FOLDER FILE
const started = process.hrtime.bigint();
const XLSX = require(require("path").join(process.argv[2], "node_modules", "xlsx"));
const book = XLSX.readFile(process.argv[3]);
const sheet = book.Sheets[book.SheetNames[0]];
const rows = XLSX.utils.sheet_to_json(sheet, { defval: "", raw: true });
// The first two rows under the headings are notes, as the import skips them.
const json = JSON.stringify(rows.slice(2));
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const cpu = process.cpuUsage();
const usage = process.resourceUsage();
console.log(`rows=${rows.length - 2} seconds=${seconds.toFixed(4)} cpu=${((cpu.user + cpu.system) / 1e6).toFixed(4)} ` +
            `peak_kb=${usage.maxRSS} bytes=${json.length}`);
