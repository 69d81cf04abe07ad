// Runs in every page before the page's own scripts, inside a function that also holds
// qwebchannel.js, so that QWebChannel stays out of the page's globals.
// window.velmo is usable at once: calls made before the channel to the client is open
// wait, in order, and go out as soon as it opens.
var pending = [];
var client = null;

function call(name, args) {
    if (client)
        client[name].apply(client, args);
    else
        pending.push({ name: name, args: args });
}

if (typeof qt === 'object' && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
        client = channel.objects.velmo;
        pending.forEach(function (c) { client[c.name].apply(client, c.args); });
        pending = [];
    });
}

window.velmo = Object.freeze({
    printDocument: function (url, printerKind, width, height, tag) {
        call('printDocument', [url, printerKind, width, height, tag]);
    },
    printPage: function () {
        call('printPage', []);
    },
    importSheet: function (uploadUrl, rowsPerChunk) {
        call('importSheet', [uploadUrl, rowsPerChunk]);
    }
});
