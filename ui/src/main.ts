import '$lib/zod';
import './fonts.css';
import './app.css';
import { mount } from 'svelte';
import App from './App.svelte';
import { readHtmlOnlyPastes } from '$lib/format/fieldPaste';

const target = document.getElementById('app');
if (target === null) throw new Error('O elemento #app não existe na página.');

readHtmlOnlyPastes(document);

export default mount(App, { target });
